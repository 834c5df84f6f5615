#pragma once

#include "cli/context.h"
#include "link/serial_settings.h"

namespace cli {

// "--port auto": scans every tested port (at the given baud and line format, or searching what
// was not given) and puts the first device found, in port-list order, into *settings. On
// failure prints why and returns false; the command then ends with kExitNoDevice.
bool ResolveAutoPort(CliContext& context, devlink::SerialSettings* settings);

}  // namespace cli
