/*
 * Serves the data pipe on a unix stream socket at a path, one host at a time. Start opens the
 * listening socket. OnEventReady accepts a host only while none is connected, matching EventFd,
 * which offers the listening socket only then. Reading, writing and hang-up come from
 * StreamHostTransport. Stop unlinks the socket path.
 */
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
  // A second connection is left in the listen backlog until the current host leaves.
  if (clientFd_ >= 0) return Event::kNone;
  clientFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  return clientFd_ >= 0 ? Event::kHostArrived : Event::kNone;
}

void SocketTransport::Stop() {
  HangUp();
  // The path is unlinked only when this object opened the listening socket.
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(path_.c_str());
  }
  listenFd_ = -1;
}

}  // namespace sim
