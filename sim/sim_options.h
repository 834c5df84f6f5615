#pragma once

#include <string>
#include <vector>

#include "sim/factory_defaults.h"
#include "sim/faults.h"

namespace sim {

struct SimOptions {
  std::string linkPath;     // --link DIR/com<N>
  std::string xpipePath;    // --xpipe PATH
  std::string statePath;    // --state FILE
  std::string recordPath;   // --record FILE
  std::string controlPath;  // --control PATH
  bool checkLine = false;   // --line given
  FactoryLine line;
  bool pace = false;
  int paceBaud = 0;  // 0: the host's own line rate
  FaultSettings faults;
  int scanEveryMs = 0;
  std::string scanSymbology = "CODE128";
  std::string scanData = "VELCON-SIM-0001";
  DeviceIdentity identity;
  long imageCut = -1;
  double imageBlur = 0.0;  // --image-blur SIGMA
  int imageLight = 100;    // --image-light PERCENT
  bool exitOnStdinEof = false;
  bool dumpState = false;
  bool help = false;
};

// Parses the command line. Options the simulator does not know go to the boot module. Returns
// false with *error set on a usage error.
bool ParseOptions(const std::vector<std::string>& args, SimOptions* options, std::string* error);
std::string HelpText();

}  // namespace sim
