#pragma once

#include <string>
#include <vector>

#include "link/serial_settings.h"

// The five drop lists of the serial page of the Device Selection dialog: what they hold and
// what their indices mean. Index 0 of every list is "Auto".
namespace discovery {

inline constexpr int kAutoIndex = 0;

// Selected index of each list.
struct ChoiceIndices {
  int port = 0;
  int baud = 0;
  int dataBits = 4;  // "8"
  int stopBits = 1;  // "1"
  int parity = 1;    // "None"

  bool operator==(const ChoiceIndices&) const = default;
};

// A tested serial port as the port list shows it.
struct PortChoice {
  int number = 0;
  std::string name;  // "COM3"
};

struct ChoiceLists {
  std::vector<std::string> ports;
  std::vector<std::string> bauds;
  std::vector<std::string> dataBits;
  std::vector<std::string> stopBits;
  std::vector<std::string> parities;
};

// The serial ports that open now (CPortList::EnumerateAndTest), as the port list shows them.
std::vector<PortChoice> TestedPortChoices();

// The lists' texts, translated, for the given tested ports.
ChoiceLists BuildChoiceLists(const std::vector<PortChoice>& ports);

// Entries after "Auto" in the fixed lists.
int BaudChoiceCount();
int DataBitsChoiceCount();
int StopBitsChoiceCount();
int ParityChoiceCount();

// Indices a list cannot show (a remembered port beyond the tested ports, say) fall back to Auto.
ChoiceIndices ClampChoices(const ChoiceIndices& indices, int portCount);

// Choosing port Auto puts the baud list on Auto too.
int BaudIndexAfterPortChange(int portIndex, int baudIndex);

// True when the choice asks for a search: Auto in any list.
bool ChoiceNeedsSearch(const ChoiceIndices& indices);

// Scan values of a choice: kAuto for a list on Auto, otherwise the value the entry stands for.
struct ScanRequest {
  int baud = -1;
  int dataBits = -1;
  int stopBits = -1;
  int parity = -1;
};
ScanRequest ScanRequestFromChoices(const ChoiceIndices& indices);

// The settings a fixed choice stands for: port number of the chosen entry, the rate, index + 4
// data bits, index stop bits, parity index - 1; the link flags of base are kept.
devlink::SerialSettings SettingsFromChoices(const ChoiceIndices& indices,
                                            const std::vector<PortChoice>& ports,
                                            const devlink::SerialSettings& base);

// Baud list index of a rate (1-based after Auto); 0 when the rate is not listed.
int BaudIndexOf(int baud);

}  // namespace discovery
