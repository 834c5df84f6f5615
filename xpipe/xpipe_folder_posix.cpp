/*
 * On POSIX systems, the private folder is XDG_RUNTIME_DIR, else an xpipe- folder named by user id
 * under TMPDIR or /tmp. It is created with mode 0700 and refused unless it is a real directory
 * owned by the caller and not writable by group or others. A token file is read only when it is a
 * regular file owned by the caller with no group or other permission bits, and only its first line
 * is kept.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "xpipe/xpipe_folder.h"

namespace xpipe {

std::string DefaultPrivateFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only absolute paths are taken; a relative or empty value falls back.
  if (runtime && runtime[0] == '/') return runtime;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = (tmp && tmp[0] == '/') ? tmp : "/tmp";
  return base + "/xpipe-" + std::to_string(::getuid());
}

std::string PreparePrivateFolder(std::string* folder) {
  *folder = DefaultPrivateFolder();
  const std::string& f = *folder;
  // An existing folder (EEXIST) is accepted and then goes through the same checks as a new one.
  if (::mkdir(f.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot create the data-pipe folder " + f + ": " + std::strerror(errno);
  struct stat st {};
  // lstat, not stat, so a symbolic link at this path is seen as a link and fails the directory
  // check.
  if (::lstat(f.c_str(), &st) != 0)
    return "cannot use the data-pipe folder " + f + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "the data-pipe folder " + f + " is not a folder";
  if (st.st_uid != ::getuid())
    return "the data-pipe folder " + f + " belongs to user " + std::to_string(st.st_uid) +
           ", not to you: refused";
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return "the data-pipe folder " + f + " may be written by other users: refused";
  return {};
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

std::string ReadPrivateFile(const std::string& path, std::string* text) {
  // O_NOFOLLOW makes open fail on a symbolic link, and fstat on the open descriptor checks the
  // very file that is then read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const std::string why = "cannot read the data-pipe token " + path + ": " +
                            std::strerror(errno) + " (is the server running as you?): refused";
    if (fd >= 0) ::close(fd);
    return why;
  }
  std::string why;
  if (!S_ISREG(st.st_mode)) {
    why = "the data-pipe token " + path + " is not a file: refused";
  } else if (st.st_uid != ::getuid()) {
    why = "the data-pipe token " + path + " belongs to user " + std::to_string(st.st_uid) +
          ", not to you: refused";
  } else if (st.st_mode & (S_IRWXG | S_IRWXO)) {
    why = "the data-pipe token " + path + " is open to other users: refused";
  } else {
    char buffer[128];
    // One read of at most 128 bytes; longer content is cut, and a read of zero or less leaves the
    // text empty.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    text->assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    // With no newline, find gives npos, min turns that into the size, and nothing is erased.
    text->erase(std::min(text->find('\n'), text->size()));
  }
  ::close(fd);
  return why;
}

std::string DefaultTcpAddress() {
  return {};
}

}  // namespace xpipe
