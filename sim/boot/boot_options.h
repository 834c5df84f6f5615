#pragma once

#include <string>

// What the boot module was told on the command line.
namespace sim::boot {

enum class BootFault {
  kNone,
  kReject,      // the first data frame is rejected N times
  kUnexpected,  // the first data frame is answered with an unexpected byte
  kSilent,      // no answer from the first data frame on
  kHangUp,      // the line is dropped at the first data frame
  kRefuse,      // a parameter command (packet) or the first stage (bulk) is refused
  kBangFirst,   // the boot loader answers the first probe with '!', then '<'
  kStayApp,     // "~upDate~" is acknowledged but the application keeps running
};

struct BootOptions {
  std::string engine;  // empty: no boot loader, the application device unchanged
  int bootType = -1;   // packet loaders: -1 the engine's own, 0 an unknown boot loader
  BootFault fault = BootFault::kNone;
  int faultCount = 0;
  std::string outDir;  // received loaders and parts are written here
  bool startInBoot = false;
  bool pace = false;    // received bytes take their time on the line before they are answered
  int powerCutAt = -1;  // percent of a part's transfer at which the power fails (once)
  bool powerCutDone = false;
  bool bootStays = false;  // after an upgrade the device restarts into its boot loader for good
};

BootOptions& Options();

}  // namespace sim::boot
