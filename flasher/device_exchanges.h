#pragma once

#include <string>

// The short exchanges the window runs before an upgrade; each opens and closes its own channel.
namespace flasher {

// 1 the device answered '!', 0 no answer, -1 cannot open or the line is busy.
int ProbeAtBaud(int port, int baud);
// -1 nothing found, 0 a USB bridge answering at any rate (or the data pipe is ready), otherwise
// the baud rate found.
int FindBaud(int port);
// -1 cannot open, 0 no answer, otherwise the length of the device-information text in *info.
int ReadDeviceInformation(int port, int baud, std::string* info, size_t capacity = 1024);
// 0 ACK, -3 another byte, -2 no answer, -1 cannot open.
int RequestUpgradeMode(int port, int baud);
// Whether a boot loader waits on the port for an upgrade: it answers '?' with '<' (at 9600 baud
// on a serial line, where every boot loader starts). 1 yes, 0 no, -1 cannot open.
int ListenForBootLoader(int port);
// The program that holds serial port `port` open, as "name (pid N)"; empty when none is seen
// (or for the data pipe).
std::string PortHolderOf(int port);

}  // namespace flasher
