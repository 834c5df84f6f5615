/*
 * Creates the listening socket under a staging name made from the path and this process id. It
 * renames the socket into place only after listen succeeds, so whenever the path exists it already
 * accepts connections.
 */
#include "sim/listening_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sim {
namespace {

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  *addr = sockaddr_un{};
  addr->sun_family = AF_UNIX;
  // The length is checked on the staging name, which is longer than path, and leaves room for the
  // terminating NUL that strcpy writes.
  if (path.size() >= sizeof addr->sun_path) return false;
  std::strcpy(addr->sun_path, path.c_str());
  return true;
}

}  // namespace

int ListenOnPath(const std::string& path, int backlog, mode_t createMask, std::string* error) {
  const std::string staging = path + "." + std::to_string(::getpid()) + ".new";
  sockaddr_un addr;
  if (!FillAddress(staging, &addr)) {
    *error = "socket path too long: " + path;
    return -1;
  }
  struct stat st {};
  // lstat does not follow a symlink at path, so a link there is refused like any other file that
  // is not a socket.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
    *error = path + " exists and is not a socket";
    return -1;
  }
  ::unlink(staging.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = "cannot listen on " + path + ": " + std::strerror(errno);
    return -1;
  }
  // The mode is set as the file is created: no other user may connect in between. The
  // simulator creates no other files from other threads meanwhile.
  const mode_t oldMask = ::umask(createMask);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::umask(oldMask);
  if (!bound || ::listen(fd, backlog) != 0 || std::rename(staging.c_str(), path.c_str()) != 0) {
    *error = "cannot listen on " + path + ": " + std::strerror(errno);
    if (bound) ::unlink(staging.c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace sim
