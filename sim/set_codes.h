#pragma once

#include <set>
#include <string>

#include "sim/device_state.h"

namespace sim {

struct BatchResult {
  bool accepted = false;          // every code understood and applied
  bool interfaceChanged = false;  // a code of the serial or interface areas (01, 11) was applied
  std::string error;              // why the batch was refused
};

// Applies the setting codes of a set batch ("QXT" or "qxt" followed by codes, each closed by ';').
// Either every code is understood and applied, or nothing changes.
// Codes whose digits begin with one of `forget` are understood but left unapplied.
BatchResult ApplySetBatch(const std::string& text, DeviceState* state,
                          const std::set<std::string>& forget = {});

}  // namespace sim
