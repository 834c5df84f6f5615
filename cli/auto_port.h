#pragma once

#include <functional>

#include "cli/context.h"
#include "link/serial_settings.h"

namespace cli {

// "--port auto": searches every tested port (at the given baud and line format, or searching
// what was not given) and puts the device found into *settings: one that answers at the
// settings its port last answered at, else the first found in port-list order. On failure
// prints why and returns false; the command then ends with kExitNoDevice.
bool ResolveAutoPort(CliContext& context, devlink::SerialSettings* settings);

// "--port all": searches every tested port the same way and hands each device to found as soon
// as it is found (on the calling thread), while the other ports are still searched; a port that
// answered before is found at its first try. Returns when every port is searched. On failure (no
// port, or nothing found) prints why and returns false.
bool FindAllDevices(CliContext& context,
                    const std::function<void(const devlink::SerialSettings&)>& found);

}  // namespace cli
