#pragma once

#include <string>
#include <vector>

#include "platform/port_registry.h"

// Where Windows lists its serial ports: the values under HKEY_LOCAL_MACHINE
// HARDWARE\DEVICEMAP\SERIALCOMM, whose data texts are the COM names ("COM3"). (Windows only.)
namespace platform::win32 {

// The data texts of the key's values, in registry order; empty when the key does not open.
std::vector<std::string> ReadSerialCommNames();

// What SerialPortNames and ListSerialPorts read: the registry, unless a test puts its own list in.
using SerialCommSource = std::vector<std::string> (*)();
void SetSerialCommSource(SerialCommSource source);  // nullptr: the registry again

// The ports the names give: those that read as COM<N> with N in 1..256 (digits up to the first
// other character), ascending by number, a port named twice listed once.
std::vector<PortEntry> PortsFromNames(const std::vector<std::string>& names);

// The name CreateFile opens a port by: "\\.\COM<N>" (the prefix is needed from COM10 upwards).
std::string ComDevicePath(int number);

}  // namespace platform::win32
