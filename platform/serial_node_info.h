#pragma once

#include <string>
#include <vector>

namespace platform {

// What the system knows about the device node behind a serial port, for a person looking for
// "which /dev/tty* is my scanner" and "why can I not open it".
struct SerialNodeInfo {
  std::string node;  // the device node, symbolic links followed ("/dev/ttyUSB0")
  bool exists = false;
  std::string byId;        // its stable name under /dev/serial/by-id/, or empty
  std::string usbVendor;   // "1a86" (sysfs idVendor), or empty when not a USB device
  std::string usbProduct;  // "7523"
  std::string driver;      // the kernel driver ("ch341-uart", "cdc_acm"), or empty
  std::string group;       // the group owning the node ("dialout")
  bool mayOpen = false;    // this user may open it for reading and writing
  std::string openError;   // the system's reason when not ("Permission denied")
};

// Where the system's views live; tests point these at a private tree.
struct SystemRoots {
  std::string sys = "/sys";
  std::string dev = "/dev";
};

SerialNodeInfo DescribeSerialNode(const std::string& devicePath, const SystemRoots& roots = {});

// True when another program holds the port so that it cannot be opened: it was opened
// exclusively (TIOCEXCL) or carries the advisory lock our programs take. Opens and closes the
// node to find out, as a port scan does; false when the node cannot be opened for another reason.
bool PortBusy(const std::string& devicePath);

// True when a process whose short name (comm) is name runs on this system.
bool ProcessRunning(const std::string& name);

// Files in the folders (not recursive) whose text contains needle, in folder order.
std::vector<std::string> FilesContaining(const std::vector<std::string>& folders,
                                         const std::string& needle);

// True when path is a local (Unix-domain) socket.
bool IsLocalSocket(const std::string& path);

}  // namespace platform
