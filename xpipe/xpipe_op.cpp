#include "xpipe/xpipe_op.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr int kMaxHandles = 64;

// Handles are table indexes offset so that 0 is never a valid handle.
constexpr int32_t kHandleBase = 0x5850;

std::mutex g_mutex;
int g_fds[kMaxHandles] = {};
bool g_used[kMaxHandles] = {};

// The table index of a handle; any 32-bit value may come in, so the offset is taken in 64 bits.
int64_t IndexOf(int32_t handle) {
  return int64_t{handle} - kHandleBase;
}

int FdOf(int32_t handle) {
  const int64_t index = IndexOf(handle);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (index < 0 || index >= kMaxHandles || !g_used[index]) return -1;
  return g_fds[index];
}

constexpr const char* kSocketName = "xpipe.sock";

// The reason of the last refusal, for xpipe_refusal_ex (any thread may ask).
std::mutex g_refusalMutex;
std::string g_refusal;

void SetRefusal(std::string why) {
  std::lock_guard<std::mutex> lock(g_refusalMutex);
  g_refusal = std::move(why);
}

std::string DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = (tmp && tmp[0] == '/') ? tmp : "/tmp";
  return base + "/xpipe-" + std::to_string(::getuid());
}

// The default folder exists (created mode 0700 when missing), is a real folder of the caller's
// own and no one else may write to it. Otherwise another user could have placed a socket of
// their own there. "" when it is fine, else why not.
std::string PrepareFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot create the data-pipe folder " + folder + ": " + std::strerror(errno);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0)
    return "cannot use the data-pipe folder " + folder + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "the data-pipe folder " + folder + " is not a folder";
  if (st.st_uid != ::getuid())
    return "the data-pipe folder " + folder + " belongs to user " + std::to_string(st.st_uid) +
           ", not to you: refused";
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return "the data-pipe folder " + folder + " may be written by other users: refused";
  return {};
}

// The peer of a connected socket runs as the caller or as root; "" then, else why not.
std::string CheckServer(int fd, const char* path) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
    return std::string("cannot tell who serves the data pipe ") + path + ": " +
           std::strerror(errno);
  if (cred.uid != ::getuid() && cred.uid != 0)
    return std::string("the data pipe ") + path + " is served by user " + std::to_string(cred.uid) +
           ", not by you: refused";
  return {};
}

}  // namespace

extern "C" {

const char* xpipe_default_socket_path(void) {
  // Built from the environment at each call; valid until this thread's next call.
  thread_local std::string path;
  path = DefaultFolder() + "/" + kSocketName;
  return path.c_str();
}

const char* xpipe_socket_path_ex(void) {
  const char* chosen = std::getenv("XPIPE_SOCKET");
  if (chosen && *chosen) return chosen;
  const std::string why = PrepareFolder(DefaultFolder());
  if (!why.empty()) {
    SetRefusal(why);
    return nullptr;
  }
  return xpipe_default_socket_path();
}

int32_t xpipe_refusal_ex(char* buffer, int32_t capacity) {
  std::lock_guard<std::mutex> lock(g_refusalMutex);
  if (buffer == nullptr || capacity <= 0) return static_cast<int32_t>(g_refusal.size());
  const size_t n = std::min(g_refusal.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, g_refusal.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t open_xpipe_ex(int32_t, int32_t, int32_t, int32_t) {
  SetRefusal({});
  const char* path = xpipe_socket_path_ex();
  if (path == nullptr) return 0;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr.sun_path) return 0;
  std::strcpy(addr.sun_path, path);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return 0;
  }
  if (std::string why = CheckServer(fd, path); !why.empty()) {
    ::close(fd);
    SetRefusal(std::move(why));
    return 0;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int i = 0; i < kMaxHandles; ++i) {
    if (!g_used[i]) {
      g_used[i] = true;
      g_fds[i] = fd;
      return kHandleBase + i;
    }
  }
  ::close(fd);
  return 0;
}

int32_t get_xpipe_state_ex(int32_t handle) {
  int fd = FdOf(handle);
  if (fd < 0) return -1;
  pollfd p{fd, POLLIN | POLLRDHUP, 0};
  if (::poll(&p, 1, 0) < 0) return -1;
  if (p.revents & (POLLERR | POLLNVAL)) return -1;
  if (p.revents & (POLLHUP | POLLRDHUP)) {
    // Data the device sent before it went is still readable; report gone only when none is left.
    char c;
    ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 ? 2 : -1;
  }
  return 2;
}

int32_t write_xpipe_ex(const void* buffer, int32_t count, int32_t handle) {
  int fd = FdOf(handle);
  if (fd < 0 || count < 0) return -1;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  int32_t done = 0;
  while (done < count) {
    ssize_t n = ::send(fd, bytes + done, static_cast<size_t>(count - done), MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<int32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 5000) > 0 && !(p.revents & (POLLERR | POLLHUP))) continue;
    }
    return -1;
  }
  return done;
}

int32_t read_xpipe_ex(void* buffer, int32_t capacity, int32_t handle, int32_t waitMs, int32_t) {
  int fd = FdOf(handle);
  if (fd < 0 || capacity < 0) return -1;
  if (capacity == 0) return 0;
  if (waitMs > 0) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, waitMs) < 0 && errno == EINTR) {
    }
  }
  for (;;) {
    ssize_t n = ::recv(fd, buffer, static_cast<size_t>(capacity), MSG_DONTWAIT);
    if (n > 0) return static_cast<int32_t>(n);
    if (n == 0) return -1;  // the device end has closed
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

int32_t close_xpipe_ex(int32_t handle) {
  const int64_t index = IndexOf(handle);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (index < 0 || index >= kMaxHandles || !g_used[index]) return 0;
  ::close(g_fds[index]);
  g_used[index] = false;
  g_fds[index] = -1;
  return 0;
}

int32_t wait_xpipe_ex(int32_t handle, int32_t timeoutMs) {
  int fd = FdOf(handle);
  if (fd < 0) return -1;
  pollfd p{fd, POLLIN | POLLRDHUP, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0 ? 1 : 0;
}

}  // extern "C"
