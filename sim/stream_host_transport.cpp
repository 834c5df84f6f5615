/*
 * Reads from and writes to a connected stream socket to the host without blocking. A derived
 * transport sets clientFd_ when it accepts a host, and ReadInput or HangUp clears it when the host
 * goes.
 */
#include "sim/stream_host_transport.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace sim {

HostTransport::Event StreamHostTransport::ReadInput(std::vector<uint8_t>* bytes) {
  uint8_t buf[4096];
  for (;;) {
    // Drains everything queued, in 4096-byte pieces, until recv would block.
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

long StreamHostTransport::Write(const uint8_t* data, size_t count) {
  if (clientFd_ < 0) return -1;
  // MSG_NOSIGNAL keeps a write to a vanished host from raising SIGPIPE. A full socket buffer
  // returns 0 bytes written rather than an error.
  const ssize_t n = ::send(clientFd_, data, count, MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n >= 0) return n;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  return -1;
}

LineState StreamHostTransport::Line() const {
  // A socket has no serial line: serial is false and baud 0.
  LineState line;
  line.serial = false;
  line.baud = 0;
  return line;
}

void StreamHostTransport::HangUp() {
  if (clientFd_ >= 0) ::close(clientFd_);
  clientFd_ = -1;
}

}  // namespace sim
