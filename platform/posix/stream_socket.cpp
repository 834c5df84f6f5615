/*
 * Connects stream sockets to a local socket path or a loopback TCP address and moves bytes over
 * them. Both connect functions build an address, refuse anything that is not local, and go through
 * Connect, which connects in blocking mode and only then sets O_NONBLOCK, so later sends and
 * receives do not block. Waiting is done with poll in SendAll, WaitSocketReadable and SocketGone,
 * and CheckLocalPeerIsUser checks the peer's credentials on a connected local socket.
 */
#include "platform/stream_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// StreamSocket holds the descriptor number itself.
int Fd(StreamSocket socket) {
  return static_cast<int>(socket);
}

// Connects a fresh socket to addr, then makes it non-blocking.
StreamSocket Connect(int family, const sockaddr* addr, socklen_t size, const std::string& what,
                     std::string* error) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = "cannot make a socket for " + what + ": " + std::strerror(errno);
    return kNoSocket;
  }
  int r;
  do {
    r = ::connect(fd, addr, size);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    *error = "cannot connect to " + what + ": " + std::strerror(errno);
    ::close(fd);
    return kNoSocket;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

}  // namespace

StreamSocket ConnectLocalSocket(const std::string& path, std::string* error) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path needs room for the terminating NUL, so a path as long as the array is refused.
  if (path.size() >= sizeof addr.sun_path) {
    *error = "socket path too long: " + path;
    return kNoSocket;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return Connect(AF_UNIX, reinterpret_cast<sockaddr*>(&addr), sizeof addr, path, error);
}

StreamSocket ConnectLoopbackTcp(const std::string& host, int port, std::string* error) {
  const std::string what = host + ":" + std::to_string(port);
  if (port <= 0 || port > 65535) {
    *error = "no such port: " + what;
    return kNoSocket;
  }
  sockaddr_storage storage{};
  socklen_t size = 0;
  bool loopback = false;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  // "localhost" is the only host name accepted; anything else must be a numeric address.
  if (host == "localhost" || ::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    if (host == "localhost") v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    loopback = (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    size = sizeof *v4;
  } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    loopback = IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    size = sizeof *v6;
  } else {
    *error = "not an address: " + host;
    return kNoSocket;
  }
  if (!loopback) {
    *error = what + " is not a loopback address: refused";
    return kNoSocket;
  }
  const StreamSocket s =
      Connect(storage.ss_family, reinterpret_cast<sockaddr*>(&storage), size, what, error);
  if (s != kNoSocket) {
    // Small request frames go out at once rather than waiting to be joined.
    const int on = 1;
    ::setsockopt(Fd(s), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  return s;
}

std::string CheckLocalPeerIsUser(StreamSocket socket, const std::string& what) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(Fd(socket), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
    return "cannot tell who serves " + what + ": " + std::strerror(errno);
  // A peer running as root is accepted as well as one running as this user.
  if (cred.uid != ::getuid() && cred.uid != 0)
    return what + " is served by user " + std::to_string(cred.uid) + ", not by you: refused";
  return {};
}

long SendAll(StreamSocket socket, const void* data, size_t count, int timeoutMs) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t done = 0;
  while (done < count) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE.
    const ssize_t n = ::send(Fd(socket), bytes + done, count - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{Fd(socket), POLLOUT, 0};
      // timeoutMs bounds each stall, not the whole send; a negative value makes poll wait without
      // limit.
      if (::poll(&p, 1, timeoutMs) > 0 && !(p.revents & (POLLERR | POLLHUP))) continue;
    }
    return -1;
  }
  // Either the full count or -1; a partial send is never reported.
  return static_cast<long>(done);
}

long ReceiveAvailable(StreamSocket socket, void* buffer, size_t capacity) {
  for (;;) {
    const ssize_t n = ::recv(Fd(socket), buffer, capacity, MSG_DONTWAIT);
    if (n > 0) return static_cast<long>(n);
    if (n == 0) return -1;  // the peer has closed
    if (errno == EINTR) continue;
    // 0 means nothing has arrived yet, distinct from -1 for closed or failed.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

int WaitSocketReadable(StreamSocket socket, int timeoutMs) {
  // POLLRDHUP also wakes the wait when the peer half-closes.
  pollfd p{Fd(socket), POLLIN | POLLRDHUP, 0};
  int r;
  do {
    // Unlike SendAll, a negative timeout here is only a look.
    r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  // 1 when readable or hung up, 0 on timeout, -1 on error.
  return r > 0 ? 1 : 0;
}

bool SocketGone(StreamSocket socket) {
  pollfd p{Fd(socket), POLLIN | POLLRDHUP, 0};
  // A failed poll is taken to mean the socket is gone.
  if (::poll(&p, 1, 0) < 0) return true;
  if (p.revents & (POLLERR | POLLNVAL)) return true;
  if (!(p.revents & (POLLHUP | POLLRDHUP))) return false;
  // Data the peer sent before it went is still readable; gone only when none is left.
  char c;
  return ::recv(Fd(socket), &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

void CloseSocket(StreamSocket socket) {
  if (socket != kNoSocket) ::close(Fd(socket));
}

}  // namespace platform
