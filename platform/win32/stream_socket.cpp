// Winsock sockets; programs and the data-pipe library reach the device over loopback TCP here.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "platform/stream_socket.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

// kNoSocket (-1) converts to all bits set, which is the value of INVALID_SOCKET.
SOCKET Native(StreamSocket socket) {
  return static_cast<SOCKET>(socket);
}

// Winsock is started once per process, on first use (never from the library's load).
bool StartWinsock() {
  static std::once_flag once;
  static bool started = false;
  // call_once runs the start once even when threads race; a failed start is remembered and never
  // retried.
  std::call_once(once, [] {
    WSADATA data;
    started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return started;
}

std::string ErrorText(int code) {
  return win32::ErrorText(static_cast<unsigned long>(code));
}

// select() on one socket: 1 when it is ready for what is asked, 0 on time-out, -1 on error.
int WaitFor(StreamSocket socket, bool forWriting, int timeoutMs) {
  fd_set ready;
  fd_set failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(Native(socket), &ready);
  FD_SET(Native(socket), &failed);
  timeval limit{};
  // A time-out of zero or less leaves the limit at zero, so select only polls; 2500 ms becomes 2 s
  // and 500000 µs.
  if (timeoutMs > 0) {
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
  }
  // Winsock ignores the first argument. A socket flagged in the failure set also counts as ready,
  // which leaves the next send or recv to report the error.
  const int r =
      ::select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &failed, &limit);
  if (r == SOCKET_ERROR) return -1;
  return r > 0 ? 1 : 0;
}

}  // namespace

// error is written unconditionally, as in ConnectLoopbackTcp, so it must point at a string.
StreamSocket ConnectLocalSocket(const std::string& path, std::string* error) {
  *error = "cannot connect to " + path + ": this system offers no local sockets";
  return kNoSocket;
}

StreamSocket ConnectLoopbackTcp(const std::string& host, int port, std::string* error) {
  const std::string what = host + ":" + std::to_string(port);
  if (!StartWinsock()) {
    *error = "cannot start Windows sockets";
    return kNoSocket;
  }
  if (port <= 0 || port > 65535) {
    *error = "no such port: " + what;
    return kNoSocket;
  }
  sockaddr_storage storage{};
  int size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (host == "localhost" || ::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<u_short>(port));
    if (host == "localhost") v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if ((ntohl(v4->sin_addr.s_addr) >> 24) != 127) {
      *error = what + " is not a loopback address: refused";
      return kNoSocket;
    }
    size = sizeof *v4;
  } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<u_short>(port));
    // Only ::1 passes this test.
    if (!IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) {
      *error = what + " is not a loopback address: refused";
      return kNoSocket;
    }
    size = sizeof *v6;
  } else {
    *error = "not an address: " + host;
    return kNoSocket;
  }
  const SOCKET s = ::socket(storage.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    *error = "cannot make a socket for " + what + ": " + ErrorText(::WSAGetLastError());
    return kNoSocket;
  }
  // The socket still blocks here, so connect finishes or fails before the call returns;
  // non-blocking mode is set only afterwards.
  if (::connect(s, reinterpret_cast<sockaddr*>(&storage), size) != 0) {
    *error = "cannot connect to " + what + ": " + ErrorText(::WSAGetLastError());
    ::closesocket(s);
    return kNoSocket;
  }
  u_long nonBlocking = 1;
  ::ioctlsocket(s, FIONBIO, &nonBlocking);
  // Small request frames go out at once rather than waiting to be joined.
  const BOOL on = TRUE;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return static_cast<StreamSocket>(s);
}

std::string CheckLocalPeerIsUser(StreamSocket, const std::string&) {
  return {};  // no local sockets here (see ConnectLocalSocket)
}

long SendAll(StreamSocket socket, const void* data, size_t count, int timeoutMs) {
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < count) {
    // send takes an int length, so at most 64 KiB go per call: 100000 bytes go as 65536 bytes,
    // then the rest.
    const size_t piece = count - done < 65536 ? count - done : 65536;
    const int n = ::send(Native(socket), bytes + done, static_cast<int>(piece), 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    // Only a full socket that gains room within timeoutMs is retried. A zero return, another error
    // or a time-out gives -1, and the count already sent is not reported.
    if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK &&
        WaitFor(socket, true, timeoutMs) > 0)
      continue;
    return -1;
  }
  return static_cast<long>(done);
}

long ReceiveAvailable(StreamSocket socket, void* buffer, size_t capacity) {
  // The cap keeps the count within an int for recv.
  const int want = capacity > 65536 ? 65536 : static_cast<int>(capacity);
  const int n = ::recv(Native(socket), static_cast<char*>(buffer), want, 0);
  if (n > 0) return n;
  // recv hands out queued data before it reports the close, so -1 comes only after that data has
  // been taken.
  if (n == 0) return -1;  // the peer has closed
  return ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

int WaitSocketReadable(StreamSocket socket, int timeoutMs) {
  return WaitFor(socket, false, timeoutMs);
}

bool SocketGone(StreamSocket socket) {
  const int r = WaitFor(socket, false, 0);
  if (r < 0) return true;
  if (r == 0) return false;
  // Readable: data (still there to read), or the peer's close.
  char c;
  // Peeking leaves the byte queued for ReceiveAvailable.
  const int n = ::recv(Native(socket), &c, 1, MSG_PEEK);
  if (n > 0) return false;
  // Zero means the peer closed; an error other than would-block means the socket broke.
  return n == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK;
}

void CloseSocket(StreamSocket socket) {
  if (socket != kNoSocket) ::closesocket(Native(socket));
}

}  // namespace platform
