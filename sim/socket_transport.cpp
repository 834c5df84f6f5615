#include "sim/socket_transport.h"

#include "sim/listening_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

bool SocketTransport::Start(std::string* error) {
  // Mode 0600: only this user may talk to the simulated device.
  listenFd_ = ListenOnPath(path_, 4, 0177, error);
  return listenFd_ >= 0;
}

HostTransport::Event SocketTransport::OnEventReady() {
  if (clientFd_ >= 0) return Event::kNone;
  clientFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  return clientFd_ >= 0 ? Event::kHostArrived : Event::kNone;
}

HostTransport::Event SocketTransport::ReadInput(std::vector<uint8_t>* bytes) {
  uint8_t buf[4096];
  for (;;) {
    const ssize_t n = ::recv(clientFd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      bytes->insert(bytes->end(), buf, buf + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Event::kNone;
    // The host closed its end (or the connection broke).
    ::close(clientFd_);
    clientFd_ = -1;
    return Event::kHostLeft;
  }
}

long SocketTransport::Write(const uint8_t* data, size_t count) {
  if (clientFd_ < 0) return -1;
  const ssize_t n = ::send(clientFd_, data, count, MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n >= 0) return n;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  return -1;
}

LineState SocketTransport::Line() const {
  LineState line;
  line.serial = false;
  line.baud = 0;
  return line;
}

void SocketTransport::HangUp() {
  if (clientFd_ >= 0) ::close(clientFd_);
  clientFd_ = -1;
}

void SocketTransport::Stop() {
  HangUp();
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(path_.c_str());
  }
  listenFd_ = -1;
}

}  // namespace sim
