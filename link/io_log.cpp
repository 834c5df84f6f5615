/*
 * Writes a timestamped hex trace of the bytes sent and received. FormatLine builds one line;
 * Append formats it, then opens the file in append mode, writes and closes it on every call; Reset
 * truncates the file. All file access goes through one global mutex, so lines from different
 * threads never interleave.
 */
#include "link/io_log.h"

#include <cstdio>
#include <mutex>

namespace devlink {
namespace {

// The worker and the window thread may both trace; lines must not interleave, and the C
// library's local-time conversion is not reentrant.
std::mutex g_logMutex;

constexpr const char* kSentMark = ">> ";
constexpr const char* kReceivedMark = "<< ";

}  // namespace

std::string IOLog::FormatLine(std::time_t when, const uint8_t* bytes, size_t count, int direction) {
  // The stamp stays empty when localtime fails, so the line then starts straight with the mark.
  char stamp[64] = "";
  if (const std::tm* local = std::localtime(&when)) {
    std::strftime(stamp, sizeof stamp, "[%Y.%m.%d %H:%M:%S] ", local);
  }
  std::string line = stamp;
  if (direction == kSent) line += kSentMark;
  if (direction == kReceived) line += kReceivedMark;
  // Each byte takes three characters ("%.2x "), plus two for CR LF: four bytes add 14 characters.
  line.reserve(line.size() + count * 3 + 2);
  for (size_t i = 0; i < count; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%.2x ", bytes[i]);
    line += hex;
  }
  line += "\r\n";
  return line;
}

bool IOLog::Reset() {
  std::lock_guard<std::mutex> guard(g_logMutex);
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  if (file == nullptr) return false;
  return std::fclose(file) == 0;
}

bool IOLog::Append(const uint8_t* bytes, size_t count, int direction) {
  std::lock_guard<std::mutex> guard(g_logMutex);
  // A null buffer is logged as zero bytes, which gives a line with only the stamp, the mark and CR
  // LF.
  const std::string line = FormatLine(std::time(nullptr), bytes, bytes ? count : 0, direction);
  std::FILE* file = std::fopen(path_.c_str(), "ab");
  if (file == nullptr) return false;
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  // Reports success only when both the write and the close succeed.
  return std::fclose(file) == 0 && written;
}

}  // namespace devlink
