/*
 * Reads and writes the one-line connection and language file. ReadSysConfHead returns at most its
 * first 35 bytes. RestoreConnection splits them into up to five ';' fields, reads a leading number
 * from each and turns it into the dialog's choice indices. LanguageFromSysConf reads the number
 * after the first ':'. The ConnectionLine overloads format the whole line, and
 * RememberInterfaceChange and LanguageLine each rebuild one half while keeping the other before
 * WriteSysConf replaces the file.
 */
#include "link/discovery/sys_conf.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "link/discovery/scan_values.h"
#include "platform/files.h"

namespace discovery {
namespace {

// Anything after the fifth ';' field, including the language part, is ignored here.
constexpr int kMaxConnectionFields = 5;
constexpr int kKindSerialRs232 = 0;
constexpr int kKindDataPipe = 1;
constexpr int kKindUsbComEmulation = 3;
constexpr int kPortEntryForRs232 = 1;
constexpr int kPortEntryForUsbCom = 3;

// The usual leading-digits rule (blanks, a sign, digits); nullopt when no digit follows.
std::optional<int> LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // A sign without a digit or any other start gives nullopt: "-x" and "" both fail, " -12;" gives
  // -12.
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Beyond the int range the field is rejected: "99999999999" gives nullopt.
    if (value > 0x7FFFFFFFLL) return std::nullopt;
  }
  return static_cast<int>(negative ? -value : value);
}

std::vector<std::string_view> ConnectionFields(std::string_view head) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  // "0;9600;8;1;0;:1;" gives "0", "9600", "8", "1", "0". An empty tail after a final ';' adds no
  // field.
  while (static_cast<int>(fields.size()) < kMaxConnectionFields && start < head.size()) {
    const size_t semicolon = head.find(';', start);
    if (semicolon == std::string_view::npos) {
      fields.push_back(head.substr(start));
      break;
    }
    fields.push_back(head.substr(start, semicolon - start));
    start = semicolon + 1;
  }
  return fields;
}

std::string FormatLine(const char* format, int a, int b, int c, int d, int e, int f) {
  char line[96];
  // Six ints need at most 66 characters plus the format's separators, well inside the buffer;
  // snprintf truncates anything longer.
  std::snprintf(line, sizeof line, format, a, b, c, d, e, f);
  return line;
}

}  // namespace

std::string ReadSysConfHead(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    // The file is created empty when missing, as the language dialog expects to find it.
    file = std::fopen(path.c_str(), "ab");
    if (file != nullptr) std::fclose(file);
    return {};
  }
  char buffer[kSysConfReadLimit];
  // A short file gives a short read; only the bytes read are returned.
  const size_t got = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  return std::string(buffer, got);
}

void RestoreConnection(std::string_view head, RememberedConnection* remembered) {
  head = head.substr(0, kSysConfReadLimit);
  if (head.find(';') == std::string_view::npos) return;
  const std::vector<std::string_view> fields = ConnectionFields(head);
  auto field = [&](size_t index) {
    return index < fields.size() ? LeadingNumber(fields[index]) : std::nullopt;
  };
  ChoiceIndices& choices = remembered->choices;

  if (auto baud = field(1)) {
    if (*baud == 0) {
      choices.baud = kAutoIndex;
    } else if (int index = BaudIndexOf(*baud); index != kAutoIndex) {
      choices.baud = index;
    }
  }
  if (auto bits = field(2)) {
    if (*bits == 0) choices.dataBits = kAutoIndex;
    // 5 to 8 map to indices 1 to 4, so 8 gives 4.
    if (*bits >= 5 && *bits <= 8) choices.dataBits = *bits - 4;
  }
  if (auto kind = field(0)) {
    if (*kind == kKindSerialRs232) choices.port = kPortEntryForRs232;
    // The data pipe leaves the port choice as it was. Kinds other than 0, 1 and 3 change nothing.
    if (*kind == kKindDataPipe) remembered->usbAtStart = true;
    if (*kind == kKindUsbComEmulation) choices.port = kPortEntryForUsbCom;
  }
  // The stop-bits count is its own list index; a count the list does not hold would select
  // nothing, so it is ignored like any other bad value.
  if (auto stop = field(3)) {
    if (*stop >= 0 && *stop <= StopBitsChoiceCount()) choices.stopBits = *stop;
  }
  if (auto parity = field(4)) {
    // Stored one higher than the value: parity 2 gives index 3.
    if (*parity >= 0 && *parity < ParityChoiceCount()) choices.parity = *parity + 1;
  }
}

int LanguageFromSysConf(std::string_view head) {
  head = head.substr(0, kSysConfReadLimit);
  const size_t colon = head.find(':');
  if (colon == std::string_view::npos) return 0;
  const std::optional<int> language = LeadingNumber(head.substr(colon + 1));
  // ";:1;" gives 1, ";:7;" or a missing number gives 0.
  return language && (*language == 0 || *language == 1) ? *language : 0;
}

std::string ConnectionLine(int linkKind, int baud, int dataBits, int stopBits, int parity,
                           int language) {
  return FormatLine("%d;%d;%d;%d;%d;:%d;", linkKind, baud, dataBits, stopBits, parity, language);
}

std::string ConnectionLine(int linkKind, const devlink::LineInForce& line, int language) {
  return ConnectionLine(linkKind, line.baud, line.dataBits, line.stopBits, line.parity, language);
}

std::string ConnectionLine(const uint32_t* interfaceBlock, int language) {
  const auto field = [interfaceBlock](InterfaceBlockSlot slot) {
    // The block holds parity in slot 3 and stop bits in slot 4. They are passed in line order, so
    // {0, 9600, 8, 0, 1} with language 1 gives "0;9600;8;1;0;:1;".
    return static_cast<int>(interfaceBlock[slot]);
  };
  return ConnectionLine(field(kSlotLinkKind), field(kSlotBaud), field(kSlotDataBits),
                        field(kSlotStopBits), field(kSlotParity), language);
}

bool RememberInterfaceChange(const uint32_t* interfaceBlock, std::string* error,
                             const std::string& path) {
  std::error_code ec;
  // Also true when the path cannot be checked; nothing is written then.
  if (!std::filesystem::is_regular_file(path, ec)) return true;
  const int language = LanguageFromSysConf(ReadSysConfHead(path));
  return WriteSysConf(ConnectionLine(interfaceBlock, language), error, path);
}

std::string LanguageLine(std::string_view head, int language) {
  head = head.substr(0, kSysConfReadLimit);
  const size_t colon = head.find(':');
  std::string line(colon == std::string_view::npos ? std::string_view(kNoConnectionFields)
                                                   : head.substr(0, colon));
  line += ':';
  line += std::to_string(language);
  line += ';';
  return line;
}

bool WriteSysConf(const std::string& line, std::string* error, const std::string& path) {
  return platform::WriteFileAtomic(path, line, error);
}

}  // namespace discovery
