#include "xpipe/xpipe_op.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/stream_socket.h"
#include "xpipe/xpipe_folder.h"
#include "xpipe/xpipe_token.h"

namespace {

constexpr int kMaxHandles = 64;

// Handles are table indexes offset so that 0 is never a valid handle.
constexpr int32_t kHandleBase = 0x5850;

std::mutex g_mutex;
platform::StreamSocket g_sockets[kMaxHandles] = {};
bool g_used[kMaxHandles] = {};

// The table index of a handle; any 32-bit value may come in, so the offset is taken in 64 bits.
int64_t IndexOf(int32_t handle) {
  return int64_t{handle} - kHandleBase;
}

platform::StreamSocket SocketOf(int32_t handle) {
  const int64_t index = IndexOf(handle);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (index < 0 || index >= kMaxHandles || !g_used[index]) return platform::kNoSocket;
  return g_sockets[index];
}

constexpr const char* kSocketName = "xpipe.sock";

// The reason of the last refusal, for xpipe_refusal_ex (any thread may ask).
std::mutex g_refusalMutex;
std::string g_refusal;

void SetRefusal(std::string why) {
  std::lock_guard<std::mutex> lock(g_refusalMutex);
  g_refusal = std::move(why);
}

// A loopback TCP address: host and port.
struct TcpAddress {
  std::string host;
  int port = 0;
};

// "HOST:PORT" or "[HOST]:PORT"; false when text is neither.
bool ParseAddress(const std::string& text, TcpAddress* address) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  }
  const std::string digits = text.substr(colon + 1);
  if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  address->host = host;
  address->port = std::atoi(digits.c_str());
  return address->port > 0 && address->port <= 65535;
}

// The TCP address in force: XPIPE_ADDRESS, else the system's default (none where a local socket
// is the default). Empty when there is none.
std::string AddressInForce() {
  const char* chosen = std::getenv("XPIPE_ADDRESS");
  if (chosen && *chosen) return chosen;
  return xpipe::DefaultTcpAddress();
}

// The token the server on port wrote for this user; "" with *why set when there is none usable.
std::string ReadToken(int port, std::string* why) {
  std::string folder;
  if (std::string refused = xpipe::PreparePrivateFolder(&folder); !refused.empty()) {
    *why = std::move(refused);
    return {};
  }
  const std::string path = xpipe::PathInFolder(folder, xpipe::TokenFileName(port));
  std::string token;
  if (std::string refused = xpipe::ReadPrivateFile(path, &token); !refused.empty()) {
    *why = std::move(refused);
    return {};
  }
  if (!xpipe::IsToken(token)) {
    *why = "the data-pipe token file " + path + " holds no token: refused";
    return {};
  }
  return token;
}

// Proves to the server on the other end that this host belongs to its user, and that the server
// knows the protocol: "" when it acknowledged, else why it is refused.
std::string Handshake(platform::StreamSocket socket, const TcpAddress& address,
                      const std::string& text) {
  std::string why;
  const std::string token = ReadToken(address.port, &why);
  if (token.empty()) return why;
  if (platform::SendAll(socket, token.data(), token.size(), xpipe::kHandshakeTimeoutMs) !=
      static_cast<long>(token.size()))
    return "the data-pipe server at " + text + " closed the connection before taking the token";
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(xpipe::kHandshakeTimeoutMs);
  std::string answer;
  while (answer.size() < xpipe::kTokenAckLength) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || platform::WaitSocketReadable(socket, static_cast<int>(left)) <= 0)
      return "the data-pipe server at " + text + " did not acknowledge the token within " +
             std::to_string(xpipe::kHandshakeTimeoutMs) + " ms: refused";
    char piece[xpipe::kTokenAckLength];
    const long n =
        platform::ReceiveAvailable(socket, piece, xpipe::kTokenAckLength - answer.size());
    if (n < 0)
      return "the data-pipe server at " + text +
             " closed the connection without acknowledging the token (a server of another "
             "user, or a stale token file): refused";
    answer.append(piece, static_cast<size_t>(n));
  }
  if (answer != xpipe::kTokenAck)
    return "the data-pipe server at " + text +
           " answered the token with something other than its acknowledgement: refused";
  return {};
}

// Connects to the TCP address in force and completes the handshake; kNoSocket when no server
// answers (no refusal then) or when it is refused (with the refusal set).
platform::StreamSocket ConnectTcp(const std::string& text) {
  TcpAddress address;
  if (!ParseAddress(text, &address)) {
    SetRefusal("the data-pipe address \"" + text + "\" is not HOST:PORT");
    return platform::kNoSocket;
  }
  std::string error;
  const platform::StreamSocket socket =
      platform::ConnectLoopbackTcp(address.host, address.port, &error);
  if (socket == platform::kNoSocket) {
    // Nobody listening is no device; an address that would leave the machine is refused.
    if (error.find("refused") != std::string::npos || error.find("not an address") == 0)
      SetRefusal("the data-pipe address " + error);
    return platform::kNoSocket;
  }
  if (std::string why = Handshake(socket, address, text); !why.empty()) {
    platform::CloseSocket(socket);
    SetRefusal(std::move(why));
    return platform::kNoSocket;
  }
  return socket;
}

platform::StreamSocket ConnectLocal(const char* path) {
  std::string error;
  const platform::StreamSocket socket = platform::ConnectLocalSocket(path, &error);
  if (socket == platform::kNoSocket) return socket;
  if (std::string why =
          platform::CheckLocalPeerIsUser(socket, std::string("the data pipe ") + path);
      !why.empty()) {
    platform::CloseSocket(socket);
    SetRefusal(std::move(why));
    return platform::kNoSocket;
  }
  return socket;
}

}  // namespace

extern "C" {

const char* XPIPE_CALL xpipe_default_socket_path(void) {
  // Built from the environment at each call; valid until this thread's next call.
  thread_local std::string path;
  path = xpipe::PathInFolder(xpipe::DefaultPrivateFolder(), kSocketName);
  return path.c_str();
}

const char* XPIPE_CALL xpipe_socket_path_ex(void) {
  const char* chosen = std::getenv("XPIPE_SOCKET");
  if (chosen && *chosen) return chosen;
  std::string folder;
  if (std::string why = xpipe::PreparePrivateFolder(&folder); !why.empty()) {
    SetRefusal(std::move(why));
    return nullptr;
  }
  return xpipe_default_socket_path();
}

const char* XPIPE_CALL xpipe_address_ex(void) {
  thread_local std::string address;
  address = AddressInForce();
  return address.empty() ? nullptr : address.c_str();
}

const char* XPIPE_CALL xpipe_token_path_ex(int32_t port) {
  thread_local std::string path;
  std::string folder;
  if (std::string why = xpipe::PreparePrivateFolder(&folder); !why.empty()) {
    SetRefusal(std::move(why));
    return nullptr;
  }
  path = xpipe::PathInFolder(folder, xpipe::TokenFileName(port));
  return path.c_str();
}

int32_t XPIPE_CALL xpipe_refusal_ex(char* buffer, int32_t capacity) {
  std::lock_guard<std::mutex> lock(g_refusalMutex);
  if (buffer == nullptr || capacity <= 0) return static_cast<int32_t>(g_refusal.size());
  const size_t n = std::min(g_refusal.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, g_refusal.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t XPIPE_CALL open_xpipe_ex(int32_t, int32_t, int32_t, int32_t) {
  SetRefusal({});
  platform::StreamSocket socket = platform::kNoSocket;
  if (const std::string address = AddressInForce(); !address.empty()) {
    socket = ConnectTcp(address);
  } else {
    const char* path = xpipe_socket_path_ex();
    if (path == nullptr) return 0;
    socket = ConnectLocal(path);
  }
  if (socket == platform::kNoSocket) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int i = 0; i < kMaxHandles; ++i) {
    if (!g_used[i]) {
      g_used[i] = true;
      g_sockets[i] = socket;
      return kHandleBase + i;
    }
  }
  platform::CloseSocket(socket);
  return 0;
}

int32_t XPIPE_CALL get_xpipe_state_ex(int32_t handle) {
  const platform::StreamSocket socket = SocketOf(handle);
  if (socket == platform::kNoSocket) return -1;
  return platform::SocketGone(socket) ? -1 : 2;
}

int32_t XPIPE_CALL write_xpipe_ex(const void* buffer, int32_t count, int32_t handle) {
  const platform::StreamSocket socket = SocketOf(handle);
  if (socket == platform::kNoSocket || count < 0) return -1;
  if (count == 0) return 0;
  const long n = platform::SendAll(socket, buffer, static_cast<size_t>(count), 5000);
  return n == count ? count : -1;
}

int32_t XPIPE_CALL read_xpipe_ex(void* buffer, int32_t capacity, int32_t handle, int32_t waitMs,
                                 int32_t) {
  const platform::StreamSocket socket = SocketOf(handle);
  if (socket == platform::kNoSocket || capacity < 0) return -1;
  if (capacity == 0) return 0;
  if (waitMs > 0) platform::WaitSocketReadable(socket, waitMs);
  return static_cast<int32_t>(
      platform::ReceiveAvailable(socket, buffer, static_cast<size_t>(capacity)));
}

int32_t XPIPE_CALL close_xpipe_ex(int32_t handle) {
  const int64_t index = IndexOf(handle);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (index < 0 || index >= kMaxHandles || !g_used[index]) return 0;
  platform::CloseSocket(g_sockets[index]);
  g_used[index] = false;
  g_sockets[index] = platform::kNoSocket;
  return 0;
}

int32_t XPIPE_CALL wait_xpipe_ex(int32_t handle, int32_t timeoutMs) {
  const platform::StreamSocket socket = SocketOf(handle);
  if (socket == platform::kNoSocket) return -1;
  return platform::WaitSocketReadable(socket, timeoutMs) > 0 ? 1 : 0;
}

}  // extern "C"
