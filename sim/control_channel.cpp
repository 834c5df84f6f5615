/*
 * Serves the control socket without blocking. Start listens on a path, the caller polls the
 * descriptors from Fds, and OnReady either accepts a client or reads from one. Each complete line
 * is handed back paired with its client's descriptor, which is what Reply needs to answer it.
 * Partial lines wait in that client's pending buffer between reads.
 */
#include "sim/control_channel.h"

#include "sim/listening_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sim {

std::vector<std::string> TakeLines(std::string* pending) {
  std::vector<std::string> lines;
  size_t nl;
  // Only text up to the last LF leaves pending: "a\r\nb" yields "a" and keeps "b" for the next
  // read.
  while ((nl = pending->find('\n')) != std::string::npos) {
    std::string line = pending->substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pending->erase(0, nl + 1);
  }
  return lines;
}

ControlChannel::~ControlChannel() {
  Stop();
}

bool ControlChannel::Start(const std::string& path, std::string* error) {
  // Mode 0600, as the device socket: only this user may drive the simulator.
  listenFd_ = ListenOnPath(path, 8, 0177, error);
  if (listenFd_ < 0) return false;
  path_ = path;
  return true;
}

void ControlChannel::Stop() {
  for (auto& c : clients_) ::close(c.fd);
  clients_.clear();
  // The path is unlinked only while a listener is open, so a second Stop, such as the
  // destructor's, does nothing more.
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(path_.c_str());
  }
  listenFd_ = -1;
}

std::vector<int> ControlChannel::Fds() const {
  std::vector<int> fds;
  if (listenFd_ >= 0) fds.push_back(listenFd_);
  for (const auto& c : clients_) fds.push_back(c.fd);
  return fds;
}

void ControlChannel::OnReady(int fd, std::vector<std::pair<int, std::string>>* lines) {
  if (fd == listenFd_) {
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client >= 0) clients_.push_back({client, {}});
    return;
  }
  auto it =
      std::find_if(clients_.begin(), clients_.end(), [fd](const Client& c) { return c.fd == fd; });
  if (it == clients_.end()) return;
  char buf[1024];
  const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
  if (n > 0) {
    it->pending.append(buf, static_cast<size_t>(n));
    for (auto& line : TakeLines(&it->pending)) lines->emplace_back(fd, line);
    if (it->pending.size() > 65536) it->pending.clear();  // no line that long is a command
    return;
  }
  // A zero-length read (the peer closed) or any other error closes the client and drops its
  // unfinished line.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  ::close(fd);
  clients_.erase(it);
}

void ControlChannel::Reply(int fd, const std::string& text) {
  // MSG_NOSIGNAL keeps a departed client from raising SIGPIPE, and MSG_DONTWAIT keeps a slow one
  // from stalling the loop.
  const std::string line = text + "\n";
  (void)!::send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace sim
