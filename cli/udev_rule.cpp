/*
 * Reads and prints USB vendor:product ids and writes the text of a udev rules file for one
 * scanner. UdevRule formats the id and splits it into four-digit vendor and product fields. It
 * then writes comment lines with install steps, followed by two rules: one for the USB device and
 * one for its tty. Both rules set the ModemManager ignore property, and the tty rule also sets the
 * group, the mode and the velcon-COM<n> link.
 */
#include "cli/udev_rule.h"

#include <cstdio>

#include "common/hex.h"

namespace cli {
namespace {

bool ParseHexField(const std::string& text, unsigned* value) {
  // One to four digits keep the value within 16 bits; for example "1a86" gives 0x1A86.
  if (text.empty() || text.size() > 4) return false;
  unsigned v = 0;
  for (char c : text) {
    const int digit = common::HexDigitValue(static_cast<unsigned char>(c));
    if (digit < 0) return false;
    v = v * 16 + static_cast<unsigned>(digit);
  }
  *value = v;
  return true;
}

}  // namespace

bool ParseUsbId(const std::string& text, UsbId* id) {
  // Only the first colon splits the text; "1:2:3" fails because "2:3" holds a non-hex ':'.
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  UsbId parsed;
  if (!ParseHexField(text.substr(0, colon), &parsed.vendor) ||
      !ParseHexField(text.substr(colon + 1), &parsed.product)) {
    return false;
  }
  *id = parsed;
  return true;
}

std::string FormatUsbId(const UsbId& id) {
  char text[16];
  // Masking to 16 bits and %04x give exactly four lower-case digits on each side, so the colon
  // sits at index 4, as UdevRule's substr(0, 4) and substr(5) need. For example 0x1A86 and 0x7523
  // give "1a86:7523".
  std::snprintf(text, sizeof text, "%04x:%04x", id.vendor & 0xFFFF, id.product & 0xFFFF);
  return text;
}

std::string UdevRule(const UsbId& id, int comNumber) {
  const std::string usbId = FormatUsbId(id);
  const std::string vendor = usbId.substr(0, 4);
  const std::string product = usbId.substr(5);
  const std::string match =
      "ATTRS{idVendor}==\"" + vendor + "\", ATTRS{idProduct}==\"" + product + "\"";
  const std::string com = std::to_string(comNumber);
  return std::string("# ") + kUdevRuleFolder + "/" + kUdevRuleFile +
         ": a scanner with the USB id " + usbId + ".\n" +
         "# ModemManager leaves it alone, members of the group dialout may open it, and\n"
         "# /dev/velcon-COM" +
         com + " names it, so Velcon and velcon-cli call it COM" + com + ".\n" +
         "# Install:\n"
         "#   velcon-cli doctor --print-udev-rule " +
         usbId + " --com " + com + " \\\n" + "#     | sudo tee " + kUdevRuleFolder + "/" +
         kUdevRuleFile + "\n" + "#   sudo udevadm control --reload && sudo udevadm trigger\n" +
         "# then unplug the scanner and plug it in again.\n" +
         "ACTION==\"add|change\", SUBSYSTEM==\"usb\", " + match + ", ENV{" + kModemManagerIgnore +
         "}=\"1\"\n" + "ACTION==\"add|change\", SUBSYSTEM==\"tty\", " + match + ", ENV{" +
         kModemManagerIgnore + "}=\"1\", GROUP=\"dialout\", MODE=\"0660\", SYMLINK+=\"velcon-COM" +
         com + "\"\n";
}

}  // namespace cli
