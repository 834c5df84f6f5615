#pragma once

#include <string>
#include <vector>

namespace platform {

// A serial port as the programs' users name it: a COM number and the device behind it.
struct PortEntry {
  int number = 0;          // 1..256
  std::string name;        // "COM3"
  std::string devicePath;  // what SerialDevice::Open takes
};

// The serial ports of this system, ascending by number.
// Windows: the ports the registry names (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM), opened as
// "\\.\COM<N>". Linux: with VELCON_COM_DIR set to a directory, exactly its entries com1..com256 are
// the ports. Otherwise: a link /dev/velcon-COM<N> (made by the udev rule of "velcon-cli doctor") is
// COM<N>; UARTs /dev/ttyS<k> with hardware behind them are COM1, COM2, ... and USB serial devices
// (/dev/ttyUSB*, /dev/ttyACM*) follow from COM3 upwards in name order, skipping the numbers and
// devices the links hold, so that 1 and 2 mean RS-232 and 3 and above a USB bridge.
std::vector<PortEntry> ListSerialPorts();

// The port names as the system lists them, in its order: on Windows the data texts of the
// registry's serial-port values, duplicates and oddities included; elsewhere the names of
// ListSerialPorts.
std::vector<std::string> SerialPortNames();

// Device path for a COM number; empty when there is no such port.
std::string DevicePathForPort(int number);

}  // namespace platform
