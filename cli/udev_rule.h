#pragma once

#include <string>

namespace cli {

// A USB device's vendor and product id, as lsusb and sysfs show them ("1a86:7523").
struct UsbId {
  unsigned vendor = 0;
  unsigned product = 0;
};

// "VID:PID", each one to four hexadecimal digits; false for anything else.
bool ParseUsbId(const std::string& text, UsbId* id);
std::string FormatUsbId(const UsbId& id);  // "1a86:7523"

inline constexpr const char* kUdevRuleFile = "60-velcon-scanners.rules";
inline constexpr const char* kUdevRuleFolder = "/etc/udev/rules.d";
// The udev property that tells ModemManager to leave a device alone.
inline constexpr const char* kModemManagerIgnore = "ID_MM_DEVICE_IGNORE";

// The rule for a scanner with the given id: ModemManager leaves it alone, the group dialout may
// open it, and /dev/velcon-COM<comNumber> names it (the programs then call it COM<comNumber>).
std::string UdevRule(const UsbId& id, int comNumber);

}  // namespace cli
