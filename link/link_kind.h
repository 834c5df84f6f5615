#pragma once

#include <cstdint>

namespace devlink {

// How the session reaches the device; stored in "./sysConf.txt" and shown in the status bar.
enum LinkKind : int32_t {
  kLinkRs232 = 0,        // serial port 1 or 2
  kLinkUsbDataPipe = 1,  // the data pipe
  kLinkNotConnected = 2,
  kLinkUsbComEmulation = 3,  // serial port 3 or above
};

}  // namespace devlink
