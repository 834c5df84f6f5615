/*
 * Maps between the port list's text entries and port numbers. Serial ports become "COMn", an entry
 * starting with "USB" is port 0, and anything unparsable is -1.
 */
#include "flasher/gui/port_choice.h"

#include <cctype>

#include "platform/port_registry.h"

namespace flasher::gui {

std::vector<std::string> PortListEntries() {
  std::vector<std::string> entries;
  for (const auto& port : platform::ListSerialPorts()) {
    // Ports numbered 0 or below are left out, so no COM entry can collide with the data pipe's 0.
    if (port.number > 0) entries.push_back("COM" + std::to_string(port.number));
  }
  entries.push_back(kUsbEntry);
  return entries;
}

int PortFromEntry(const std::string& entry) {
  if (entry.rfind("USB", 0) == 0) return 0;
  if (entry.rfind("COM", 0) != 0 || entry.size() == 3) return -1;
  int port = 0;
  for (size_t i = 3; i < entry.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(entry[i]))) return -1;
    port = port * 10 + (entry[i] - '0');
    // Checking after each digit stops long digit strings from overflowing. "COM257" gives -1, and
    // "COM007" gives 7.
    if (port > 256) return -1;
  }
  return port;
}

int EntryForPort(const std::vector<std::string>& entries, int port) {
  for (size_t i = 0; i < entries.size(); ++i) {
    // The first matching entry wins.
    if (PortFromEntry(entries[i]) == port) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace flasher::gui
