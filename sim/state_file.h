#pragma once

#include <optional>
#include <string>

#include "sim/device_state.h"

namespace sim {

// What the --state file keeps: the configuration in force and the saved user default.
struct StoredState {
  DeviceState current;
  std::optional<DeviceState> userDefault;
};

// A missing file is not an error: *exists is set false and nothing else is touched.
bool LoadStateFile(const std::string& path, StoredState* stored, bool* exists, std::string* error);
// Written to a temporary file and renamed, so a failure leaves the old file whole.
bool SaveStateFile(const std::string& path, const StoredState& stored, std::string* error);

}  // namespace sim
