/*
 * Serves the data pipe on a loopback TCP port and admits a connection only after it sends a token.
 * Start binds and listens, learns the actual port, and writes a fresh random token to the file the
 * xpipe library names for that port. A new connection is held as a candidate until its first bytes
 * equal the token. OnTurn drops a candidate that is still incomplete at its deadline. Only after
 * the acknowledgement is sent does the candidate become clientFd_ and the shared stream transport
 * take over. Stop closes every socket and removes the token file.
 */
#include "sim/tcp_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/hex.h"
#include "platform/clock.h"
#include "xpipe/xpipe_op.h"
#include "xpipe/xpipe_token.h"

namespace sim {
namespace {

// A fresh token of random bits.
bool MakeToken(std::string* token, std::string* error) {
  // kTokenLength / 2 random bytes, each written as two lower-case hex digits, make a token of
  // kTokenLength characters.
  uint8_t bits[xpipe::kTokenLength / 2];
  // A short read from getrandom is treated the same as a failure.
  if (::getrandom(bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    *error = std::string("no random bits for the data-pipe token: ") + std::strerror(errno);
    return false;
  }
  token->clear();
  for (uint8_t b : bits) {
    token->push_back(static_cast<char>(std::tolower(common::HexDigitChar(b >> 4))));
    token->push_back(static_cast<char>(std::tolower(common::HexDigitChar(b & 15))));
  }
  return true;
}

// Writes the token where only this user may read it: created mode 0600 under a temporary name,
// then renamed into place, so no one ever sees a partial or open file.
bool WriteTokenFile(const std::string& path, const std::string& token, std::string* error) {
  // The process id in the staging name keeps two simulators from sharing a staging file. A stale
  // one is unlinked first so that O_EXCL can create it anew.
  const std::string staging = path + "." + std::to_string(::getpid()) + ".new";
  ::unlink(staging.c_str());
  const int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot write the data-pipe token " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = token + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The rename happens only after the close and the full write succeed. On any failure the staging
  // file is removed and the old token file, if any, stays.
  if (::close(fd) != 0 || !written || std::rename(staging.c_str(), path.c_str()) != 0) {
    *error = "cannot write the data-pipe token " + path + ": " + std::strerror(errno);
    ::unlink(staging.c_str());
    return false;
  }
  return true;
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool SameToken(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  // Every byte pair is ORed into differ, so the loop always runs the full length.
  for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

}  // namespace

bool IsTcpAddress(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (text.find('/') != std::string::npos || colon == std::string::npos || colon == 0 ||
      colon + 1 == text.size())
    return false;
  return text.find_first_not_of("0123456789", colon + 1) == std::string::npos;
}

bool TcpTransport::Start(std::string* error) {
  const size_t colon = requested_.rfind(':');
  if (!IsTcpAddress(requested_)) {
    *error = "not a HOST:PORT address: " + requested_;
    return false;
  }
  const std::string host = requested_.substr(0, colon);
  const int port = std::atoi(requested_.c_str() + colon + 1);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // "localhost" is the only name accepted; any other host must be a dotted IPv4 literal.
  if (host == "localhost") {
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  } else if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 || port > 65535) {
    *error = "not an IPv4 address and port: " + requested_;
    return false;
  }
  // Any 127.x.x.x address passes, because the whole 127/8 block is loopback.
  if ((ntohl(addr.sin_addr.s_addr) >> 24) != 127) {
    *error = requested_ + " is not a loopback address: the data pipe stays on this machine";
    return false;
  }
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  socklen_t size = sizeof addr;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 4) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    *error = "cannot listen on " + requested_ + ": " + std::strerror(errno);
    Stop();
    return false;
  }
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
  const int bound = ntohs(addr.sin_port);
  address_ = std::string(text) + ":" + std::to_string(bound);

  // The token file is named for the bound port, so it can only be chosen after listening. When the
  // library lacks this entry point or returns null, its refusal text, if any, becomes the error.
  const char* path = XPIPE_HAS(xpipe_token_path_ex) ? xpipe_token_path_ex(bound) : nullptr;
  if (path == nullptr) {
    const std::string why = XpipeRefusal();
    *error = why.empty() ? "the data-pipe library names no token file" : why;
    Stop();
    return false;
  }
  tokenPath_ = path;
  if (!MakeToken(&token_, error) || !WriteTokenFile(tokenPath_, token_, error)) {
    tokenPath_.clear();
    Stop();
    return false;
  }
  return true;
}

int TcpTransport::EventFd() const {
  if (clientFd_ >= 0) return -1;
  // While a candidate is proving itself, only its socket is watched, so no second connection is
  // accepted meanwhile.
  return candidateFd_ >= 0 ? candidateFd_ : listenFd_;
}

HostTransport::Event TcpTransport::OnEventReady() {
  if (clientFd_ >= 0) return Event::kNone;
  if (candidateFd_ >= 0) return TakeTokenBytes();
  candidateFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (candidateFd_ < 0) return Event::kNone;
  candidateSent_.clear();
  // The candidate must complete the token before now + kTokenWaitMs; OnTurn enforces it.
  candidateDeadlineMs_ = platform::MonotonicMs() + xpipe::kTokenWaitMs;
  return Event::kNone;
}

HostTransport::Event TcpTransport::TakeTokenBytes() {
  char piece[xpipe::kTokenLength];
  // Asks for no more than the bytes still missing from the token. Anything the host sends after
  // the token therefore stays queued for ReadInput once it is admitted.
  const ssize_t n =
      ::recv(candidateFd_, piece, xpipe::kTokenLength - candidateSent_.size(), MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Event::kNone;
  // End of stream or a hard error drops the candidate.
  if (n <= 0) {
    DropCandidate();
    return Event::kNone;
  }
  candidateSent_.append(piece, static_cast<size_t>(n));
  if (candidateSent_.size() < xpipe::kTokenLength) return Event::kNone;
  // A wrong token, or an acknowledgement that cannot be sent whole at once, drops the connection.
  if (!SameToken(candidateSent_, token_) ||
      ::send(candidateFd_, xpipe::kTokenAck, xpipe::kTokenAckLength, MSG_NOSIGNAL) !=
          static_cast<ssize_t>(xpipe::kTokenAckLength)) {
    DropCandidate();
    return Event::kNone;
  }
  const int on = 1;
  ::setsockopt(candidateFd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  clientFd_ = candidateFd_;
  candidateFd_ = -1;
  return Event::kHostArrived;
}

void TcpTransport::DropCandidate() {
  if (candidateFd_ >= 0) ::close(candidateFd_);
  candidateFd_ = -1;
  candidateSent_.clear();
}

void TcpTransport::OnTurn() {
  // Called on each turn of the loop, this is what makes a silent candidate time out.
  if (candidateFd_ >= 0 && platform::MonotonicMs() >= candidateDeadlineMs_) DropCandidate();
}

void TcpTransport::Stop() {
  HangUp();
  DropCandidate();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  // The token file is removed on stop, so a stale token does not outlive the listener.
  if (!tokenPath_.empty()) ::unlink(tokenPath_.c_str());
  tokenPath_.clear();
}

}  // namespace sim
