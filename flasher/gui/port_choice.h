#pragma once

#include <string>
#include <vector>

// The entries of the port list and the port number an entry stands for.
namespace flasher::gui {

constexpr const char* kUsbEntry = "USB1.1";

// The system's serial ports ("COM3", ...) in ascending number, then "USB1.1".
std::vector<std::string> PortListEntries();
// 0 for an entry beginning with "USB" (the data pipe), n for "COM" followed by the digits of n,
// -1 for anything else.
int PortFromEntry(const std::string& entry);
// The entry that stands for a port; -1 when the list has none.
int EntryForPort(const std::vector<std::string>& entries, int port);

}  // namespace flasher::gui
