/*
 * Appends each received message to the record file as one line with an optional bracketed note;
 * Format chooses plain text or hex.
 */
#include "sim/record_log.h"

#include <cerrno>
#include <cstring>

namespace sim {

RecordLog::~RecordLog() {
  if (file_) std::fclose(file_);
}

bool RecordLog::Open(const std::string& path, std::string* error) {
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) {
    if (error) *error = "cannot open record file " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string RecordLog::Format(const std::vector<uint8_t>& raw) {
  // An empty message counts as unprintable and formats as an empty string.
  bool printable = !raw.empty();
  for (uint8_t b : raw) printable = printable && b >= 0x20 && b < 0x7F;
  if (printable) return std::string(raw.begin(), raw.end());
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // Bytes 0x02 0x41 give "02 41".
  for (size_t i = 0; i < raw.size(); ++i) {
    if (i) hex.push_back(' ');
    hex.push_back(kDigits[raw[i] >> 4]);
    hex.push_back(kDigits[raw[i] & 15]);
  }
  return hex;
}

void RecordLog::Write(const std::vector<uint8_t>& raw, const std::string& note) {
  // Writes nothing before a successful Open.
  if (!file_) return;
  std::string line = Format(raw);
  if (!note.empty()) line += " [" + note + "]";
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace sim
