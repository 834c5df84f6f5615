/*
 * Writes files atomically through a temporary file, fsync and rename, and reads whole files up to
 * a size limit, with failures reported as "path: reason".
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Always returns false, so callers can return its result directly.
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, const void* data, size_t size, std::string* error) {
  // mkstemp fills in the XXXXXX, and the temporary file sits beside the target so that rename
  // stays within one filesystem.
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return Fail(error, path);
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that stores nothing is reported as a full disk.
      if (n == 0) errno = ENOSPC;
      Fail(error, path);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  ::fchmod(fd, 0644);
  // Data must reach the disk before the name points at it, or a crash could leave an empty or
  // partial file under the real name.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    Fail(error, path);
    ::unlink(temp.c_str());
    return false;
  }
  // Until the rename succeeds, the old file stays intact.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    Fail(error, path);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* error,
                   size_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (!S_ISREG(st.st_mode)) errno = EISDIR;
    Fail(error, path);
    ::close(fd);
    return false;
  }
  // Rejects a large file before reading anything.
  if (static_cast<size_t>(st.st_size) > maxBytes) {
    ::close(fd);
    if (error) *error = path + ": file too large";
    return false;
  }
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(error, path);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
    // Checked again while reading, since the file may have grown after fstat.
    if (data.size() > maxBytes) {
      ::close(fd);
      if (error) *error = path + ": file too large";
      return false;
    }
  }
  ::close(fd);
  *out = std::move(data);
  return true;
}

}  // namespace platform
