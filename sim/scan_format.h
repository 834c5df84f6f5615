#pragma once

#include <string>

#include "sim/device_state.h"
#include "sim/symbologies.h"

namespace sim {

// The bytes a scan puts on the line: the enabled prefixes (Code ID, AIM ID, user prefix) in the
// configured order, the data, the user suffix when on, then the terminator characters when on.
std::string FormatScan(const DeviceState& state, const Symbology& symbology,
                       const std::string& data);

}  // namespace sim
