/*
 * Builds a file name for each device from a pattern by putting the port name in for "{port}" and a
 * cleaned serial number in for "{serial}". DeviceFileName cleans the serial first, falling back to
 * "unknown-" plus the port name, then replaces every occurrence of each field. NamesEachDevice
 * tells whether a pattern holds either field.
 */
#include "cli/file_pattern.h"

namespace cli {
namespace {

constexpr const char* kPortField = "{port}";
constexpr const char* kSerialField = "{serial}";

// Serial numbers come from the device: anything that could leave the folder or confuse a shell
// becomes '_'.
std::string SafeNamePart(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       c == '-' || c == '_' || c == '.';
    out += plain ? static_cast<char>(c) : '_';
  }
  // Text made only of dots, or nothing at all, is dropped so the caller falls back to
  // "unknown-COM3"; ".." would otherwise name the parent folder.
  if (out.find_first_not_of('.') == std::string::npos) return {};  // "", ".", ".."
  return out;
}

void ReplaceAll(std::string* text, const std::string& field, const std::string& value) {
  // The search resumes after the inserted value, so text in the value that looks like a field is
  // not replaced again and the loop always ends.
  for (size_t at = text->find(field); at != std::string::npos;
       at = text->find(field, at + value.size()))
    text->replace(at, field.size(), value);
}

}  // namespace

std::string PortName(const devlink::SerialSettings& settings) {
  return settings.useSerial ? "COM" + std::to_string(settings.port) : "USB";
}

std::string DeviceFileName(const std::string& pattern, const devlink::SerialSettings& settings,
                           const std::string& serialNumber) {
  std::string serial = SafeNamePart(serialNumber);
  // For example an empty serial number on serial port 3 gives "unknown-COM3", and on the data pipe
  // "unknown-USB".
  if (serial.empty()) serial = "unknown-" + PortName(settings);
  std::string name = pattern;
  ReplaceAll(&name, kPortField, PortName(settings));
  ReplaceAll(&name, kSerialField, serial);
  return name;
}

bool NamesEachDevice(const std::string& pattern) {
  return pattern.find(kPortField) != std::string::npos ||
         pattern.find(kSerialField) != std::string::npos;
}

}  // namespace cli
