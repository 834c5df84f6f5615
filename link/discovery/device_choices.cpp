/*
 * Maps the serial page's drop lists to scan values and settings. BuildChoiceLists puts Auto at
 * index 0 of each list, followed by the fixed entries or the tested ports, so every index other
 * than Auto is one past its entry. ClampChoices fits stored indices to those lists.
 * ScanRequestFromChoices and SettingsFromChoices then turn indices into values, with kAuto
 * standing for any list left on Auto.
 */
#include "link/discovery/device_choices.h"

#include <array>
#include <string>

#include "common/translate.h"
#include "link/discovery/scan_values.h"
#include "link/port_list.h"

namespace discovery {
namespace {

// Example: data-bits index 4 is the fourth listed entry, 8 bits, since 4 + 4 = 8; parity index 1
// is the first name, code 0.
constexpr int kDataBitsOffset = 4;  // index i stands for i + 4 data bits
constexpr int kParityOffset = 1;    // index i stands for parity code i - 1
constexpr std::array<int, 4> kDataBitsListed{5, 6, 7, 8};
constexpr std::array<int, 2> kStopBitsListed{1, 2};
constexpr std::array<const char*, 3> kParityNames{"None", "Odd", "Even"};

std::string AutoText() {
  return common::Translate("Auto");
}

}  // namespace

int BaudChoiceCount() {
  return static_cast<int>(kBaudRates.size());
}
int DataBitsChoiceCount() {
  return static_cast<int>(kDataBitsListed.size());
}
int StopBitsChoiceCount() {
  return static_cast<int>(kStopBitsListed.size());
}
int ParityChoiceCount() {
  return static_cast<int>(kParityNames.size());
}

// Only ports that passed the test are listed, in the order the port list holds them; each entry
// takes the port's number and name.
std::vector<PortChoice> TestedPortChoices() {
  devlink::CPortList list;
  list.EnumerateAndTest();
  std::vector<PortChoice> ports;
  for (int i = 0; i < list.PortCount(); ++i) {
    PortChoice port;
    port.number = list.GetPort(i, &port.name);
    ports.push_back(port);
  }
  return ports;
}

ChoiceLists BuildChoiceLists(const std::vector<PortChoice>& ports) {
  ChoiceLists lists;
  lists.ports.push_back(AutoText());
  for (const auto& port : ports) lists.ports.push_back(port.name);
  lists.bauds.push_back(AutoText());
  for (int baud : kBaudRates) lists.bauds.push_back(std::to_string(baud));
  lists.dataBits.push_back(AutoText());
  for (int bits : kDataBitsListed) lists.dataBits.push_back(std::to_string(bits));
  lists.stopBits.push_back(AutoText());
  for (int bits : kStopBitsListed) lists.stopBits.push_back(std::to_string(bits));
  lists.parities.push_back(AutoText());
  for (const char* name : kParityNames) lists.parities.push_back(common::Translate(name));
  return lists;
}

ChoiceIndices ClampChoices(const ChoiceIndices& indices, int portCount) {
  auto clamp = [](int index, int entries) {
    // Valid indices run 0..entries because Auto takes slot 0; with 2 ports, index 3 falls back to
    // Auto.
    return index >= 0 && index <= entries ? index : kAutoIndex;
  };
  ChoiceIndices out;
  out.port = clamp(indices.port, portCount);
  out.baud = clamp(indices.baud, BaudChoiceCount());
  out.dataBits = clamp(indices.dataBits, DataBitsChoiceCount());
  out.stopBits = clamp(indices.stopBits, StopBitsChoiceCount());
  out.parity = clamp(indices.parity, ParityChoiceCount());
  return out;
}

int BaudIndexAfterPortChange(int portIndex, int baudIndex) {
  return portIndex == kAutoIndex ? kAutoIndex : baudIndex;
}

bool ChoiceNeedsSearch(const ChoiceIndices& indices) {
  return indices.port == kAutoIndex || indices.baud == kAutoIndex ||
         indices.dataBits == kAutoIndex || indices.stopBits == kAutoIndex ||
         indices.parity == kAutoIndex;
}

ScanRequest ScanRequestFromChoices(const ChoiceIndices& indices) {
  ScanRequest request;
  request.parity = indices.parity == kAutoIndex ? kAuto : indices.parity - kParityOffset;
  // The stop-bits index equals the bit count: index 2 gives 2.
  request.stopBits = indices.stopBits == kAutoIndex ? kAuto : indices.stopBits;
  request.dataBits = indices.dataBits == kAutoIndex ? kAuto : indices.dataBits + kDataBitsOffset;
  // Baud index n picks kBaudRates[n - 1]; Auto and any index past the list give kAuto.
  request.baud = indices.baud >= 1 && indices.baud <= BaudChoiceCount()
                     ? kBaudRates[static_cast<size_t>(indices.baud - 1)]
                     : kAuto;
  return request;
}

devlink::SerialSettings SettingsFromChoices(const ChoiceIndices& indices,
                                            const std::vector<PortChoice>& ports,
                                            const devlink::SerialSettings& base) {
  const ScanRequest values = ScanRequestFromChoices(indices);
  devlink::SerialSettings settings = base;
  // A port index outside the tested ports leaves the port of base unchanged; the other four values
  // come from the request, so a list on Auto puts kAuto into the settings.
  if (indices.port >= 1 && indices.port <= static_cast<int>(ports.size())) {
    settings.port = ports[static_cast<size_t>(indices.port - 1)].number;
  }
  settings.baud = values.baud;
  settings.dataBits = values.dataBits;
  settings.stopBits = values.stopBits;
  settings.parity = values.parity;
  return settings;
}

int BaudIndexOf(int baud) {
  // Returns one past the array position, to match the Auto-first layout of the list.
  for (size_t i = 0; i < kBaudRates.size(); ++i) {
    if (kBaudRates[i] == baud) return static_cast<int>(i) + 1;
  }
  return kAutoIndex;
}

}  // namespace discovery
