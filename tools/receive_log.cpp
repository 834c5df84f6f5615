/*
 * Appends bytes to a log file by opening it in append mode, writing one or two parts and closing
 * it on every call. On failure it reports the system's error text.
 */
#include "tools/receive_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {
namespace {

bool AppendParts(const std::string& path, const void* first, size_t firstCount, const void* second,
                 size_t secondCount, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  // The second write runs only when the first one wrote every byte.
  bool ok = std::fwrite(first, 1, firstCount, file) == firstCount &&
            std::fwrite(second, 1, secondCount, file) == secondCount;
  // Errors of a full disk surface at the flush, so the close is part of the check.
  int savedErrno = ok ? 0 : errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  // A short write need not set errno, so EIO's text is used when no error number was saved.
  if (!ok && error) *error = std::strerror(savedErrno ? savedErrno : EIO);
  return ok;
}

}  // namespace

bool AppendReceivedBurst(const std::string& path, const uint8_t* bytes, size_t count,
                         std::string* error) {
  static const char kLineEnd[] = "\r\n";
  return AppendParts(path, bytes, count, kLineEnd, 2, error);
}

bool AppendText(const std::string& path, const std::string& text, std::string* error) {
  return AppendParts(path, text.data(), text.size(), "", 0, error);
}

}  // namespace tools
