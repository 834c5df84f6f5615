#pragma once

#include <string>

// What the window learns about the device on a port before an upgrade: the baud rate it answers
// at and the information text it reports about itself.
namespace flasher {

struct ProbeOutcome {
  bool identified = false;     // the device's application answered and told its engine
  bool usbBridge = false;      // the port answers at any rate: a USB bridge (or the data pipe)
  bool olderHardware = false;  // a short version text of the older TK3914 hardware
  int baud = 0;                // 0: no device answered
  std::string engine;          // engine name taken from the text; empty when none was
  std::string info;            // the text shown under "Device information:"
  // No application answered, but a boot loader waits for an upgrade: an earlier upgrade did
  // not finish.
  bool bootLoader = false;
  // The port could not be opened and another program holds it: "name (pid N)".
  std::string portHolder;
};

// Runs the window-side exchanges on the port: find the baud rate, then read the device
// information; when no application tells who it is, listens for a boot loader. Blocks for up to
// a few seconds; the window runs it on a thread of its own.
ProbeOutcome ProbeDevice(int port, const std::string& currentEngine);

// Turns the device-information text into the outcome's identification. currentEngine is the
// engine selected so far; a text that names no engine leaves it in place.
void InterpretDeviceInformation(const std::string& text, const std::string& currentEngine,
                                ProbeOutcome* outcome);

}  // namespace flasher
