#pragma once

#include <vector>

#include "cli/command.h"
#include "link/serial_settings.h"

namespace cli {

// At most this many devices are worked on at once, each with its own link.
inline constexpr int kMaxDevicesAtOnce = 4;

// Runs work on each device, kMaxDevicesAtOnce at a time, each on its own context (cli/context.h:
// its own session, its output prefixed "COM<N>: "). A device that fails ends with its own report
// and the others go on. Returns the worst exit code of the devices (WorstOfDevices).
int RunOnDevices(const CliContext& context, const std::vector<devlink::SerialSettings>& devices,
                 const DeviceWork& work);

// The exit code of a run on several devices: 0 when every device is done; 2 when one was given
// something it could not use; 3 when none of them could be reached; otherwise 1, for a run in
// which some devices failed, including one that did not answer while others did.
int WorstOfDevices(const std::vector<int>& codes);

}  // namespace cli
