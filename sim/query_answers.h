#pragma once

#include <optional>
#include <string>

#include "sim/device_state.h"

namespace sim {

// The payload of the answer frame to a query text (the query frame's payload without its '3'),
// built from the device's state; none for a query the device does not know.
// Byte 0 of every payload is the query's letter; indexed answers repeat the index digits.
std::optional<std::string> AnswerQuery(const DeviceState& state, const std::string& query);

}  // namespace sim
