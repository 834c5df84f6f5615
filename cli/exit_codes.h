#pragma once

namespace cli {

// What velcon-cli tells its caller.
enum ExitCode {
  kExitDone = 0,
  kExitDeviceFailed = 1,  // the device refused or failed
  kExitUsage = 2,
  kExitNoDevice = 3,        // no link, or no device answers on it
  kExitNeedsAttention = 1,  // doctor: something needs a person's attention
};

}  // namespace cli
