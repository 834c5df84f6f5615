#pragma once

#include <string>
#include <vector>

#include "link/serial_settings.h"

namespace cli {

// Parity letters as people write them, indexed by parity code (none, odd, even, mark, space).
inline constexpr char kParityLetters[] = "NOEMS";

// The options before the command: where the device is and how to print.
struct GlobalOptions {
  devlink::SerialSettings settings;  // a new link's defaults unless given
  bool portGiven = false;
  // "--port auto": the device commands scan for the device first (cli/auto_port.h).
  bool portAuto = false;
  // "--port 3,4,7": each of these ports is a device of its own; "--port all": every port where a
  // search finds a device. Either runs a command on several devices at once (cli/device_runner.h).
  std::vector<int> portList;
  bool portAll = false;
  // Given explicitly (a port scan searches what was not given).
  bool baudGiven = false;
  bool lineGiven = false;
  bool json = false;
  bool help = false;

  bool ManyDevices() const { return portAll || !portList.empty(); }
};

// "3,4,7": two or more COM numbers 1..256, each once. false for anything else.
bool ParsePortList(const std::string& text, std::vector<int>* ports);

// Parses "--port N|LIST|auto|all | --usb", "--baud B", "--line 8N1" and "--json" up to the command
// name. *rest receives the command name and its arguments; --json is also taken from among them.
// Returns false with *error set on a usage error.
bool ParseGlobalOptions(const std::vector<std::string>& argv, GlobalOptions* options,
                        std::vector<std::string>* rest, std::string* error);

// "8N1": data bits 5..8, parity letter N/O/E/M/S (any case), stop bits 1 or 2.
bool ParseLineFormat(const std::string& text, devlink::SerialSettings* settings);

// A decimal integer, the whole text; false for anything else or out of [min, max].
bool ParseInt(const std::string& text, int min, int max, int* value);

// Port, rate and line format as people read them: "COM3 9600 8N1", or "USB data pipe".
std::string DescribeSettings(const devlink::SerialSettings& settings);

}  // namespace cli
