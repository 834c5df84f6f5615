/*
 * Writes one upgrade's log to a file. Create truncates the file and stamps a start line, Write
 * appends formatted text and flushes after each call, and Close stamps an end line. Resume reopens
 * the kept path for appending. A failed Create clears the path, so Resume then does nothing.
 */
#include "flasher/transfer_log.h"

#include <cstdarg>
#include <ctime>
#include <filesystem>

#include "flasher/upgrade_texts.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace flasher {

std::string DefaultLogPath() {
  const std::string dir = platform::UserStateDir("Burnwell");
  return (std::filesystem::path(dir.empty() ? "." : dir) / "UpgradeLog.log").string();
}

bool TransferLog::Create(const std::string& path) {
  Close();
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    path_.clear();
    return false;
  }
  WriteStamp(kLogStart);
  return true;
}

void TransferLog::Resume() {
  if (file_ != nullptr || path_.empty()) return;
  file_ = std::fopen(path_.c_str(), "ab");
  if (file_ != nullptr) WriteStamp(kLogStart);
}

void TransferLog::WriteStamp(const char* format) {
  const std::time_t now = std::time(nullptr);
  const std::tm local = platform::LocalTime(now);
  // tm_mon counts from 0 and tm_year from 1900, so both are shifted to calendar values. The stamp
  // texts expect them in month, day, year, hour, minute order.
  Write(format, local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min);
}

void TransferLog::Write(const char* format, ...) {
  if (file_ == nullptr) return;
  char buffer[256];
  va_list args;
  va_start(args, format);
  // Output longer than 255 bytes is cut there, since the buffer keeps one byte for the terminator.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::fputs(buffer, file_);
  std::fflush(file_);
}

void TransferLog::Close() {
  if (file_ == nullptr) return;
  WriteStamp(kLogEnd);
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace flasher
