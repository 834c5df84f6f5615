#pragma once

#include <vector>

#include "cli/context.h"
#include "link/serial_settings.h"

namespace cli {

// "--port auto": searches every tested port (at the given baud and line format, or searching
// what was not given) and puts the device found into *settings: one that answers at the
// settings its port last answered at, else the first found in port-list order. On failure
// prints why and returns false; the command then ends with kExitNoDevice.
bool ResolveAutoPort(CliContext& context, devlink::SerialSettings* settings);

// "--port all": searches every tested port the same way and puts every device found, in port
// order, into *devices. On failure (no port, or nothing found) prints why and returns false.
bool FindAllDevices(CliContext& context, std::vector<devlink::SerialSettings>* devices);

}  // namespace cli
