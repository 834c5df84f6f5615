// The data-pipe library over its local socket or loopback TCP: whatever the device end sends, in
// whatever pieces, reads back whole and in order through reads of any size; a hang-up shows only
// once the data sent before it has been read; the host's writes arrive unchanged; and handles the
// library did not give out are refused. Over TCP the host sends the token first and the pipe
// opens only when the device end acknowledges it exactly; any other answer is refused.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "fuzz_support.h"
#include "xpipe/xpipe_op.h"
#include "xpipe/xpipe_token.h"

namespace {

int g_listener = -1;
int g_tcpListener = -1;
std::string g_tcpAddress;
constexpr char kToken[] = "00112233445566778899aabbccddeeff";

// Reads what the peer has sent, up to want bytes, waiting only as long as it takes.
std::vector<uint8_t> ReceiveAll(int fd, size_t want) {
  std::vector<uint8_t> got(want);
  size_t have = 0;
  while (have < want) {
    const ssize_t n = ::recv(fd, got.data() + have, want - have, 0);
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  got.resize(have);
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string path = fuzz::ScratchPath("xpipe.sock");
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  g_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (g_listener < 0 || ::bind(g_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(g_listener, 4) != 0) {
    std::perror("xpipe fuzz: listening socket");
    std::abort();
  }
  setenv("XPIPE_SOCKET", path.c_str(), 1);

  // The TCP device end, with its token in a private folder of this run's own.
  sockaddr_in tcp{};
  tcp.sin_family = AF_INET;
  tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof tcp;
  g_tcpListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (g_tcpListener < 0 || ::bind(g_tcpListener, reinterpret_cast<sockaddr*>(&tcp), sizeof tcp) ||
      ::listen(g_tcpListener, 4) != 0 ||
      ::getsockname(g_tcpListener, reinterpret_cast<sockaddr*>(&tcp), &size) != 0) {
    std::perror("xpipe fuzz: listening TCP socket");
    std::abort();
  }
  const int port = ntohs(tcp.sin_port);
  g_tcpAddress = "127.0.0.1:" + std::to_string(port);
  const std::string folder = fuzz::ScratchPath("runtime");
  ::mkdir(folder.c_str(), 0700);
  const std::string token = folder + "/" + xpipe::TokenFileName(port);
  std::ofstream(token) << kToken << "\n";
  ::chmod(token.c_str(), 0600);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  return 0;
}

namespace {

// The TCP device end of one open: takes the host's token, answers with reply and, unless that is
// the acknowledgement, closes. The accepted connection, or -1 once closed.
int AnswerToken(const std::string& reply, bool* tokenSeen) {
  const int device = ::accept4(g_tcpListener, nullptr, nullptr, SOCK_CLOEXEC);
  if (device < 0) return -1;
  std::string sent(xpipe::kTokenLength, '\0');
  *tokenSeen =
      ::recv(device, sent.data(), sent.size(), MSG_WAITALL) == static_cast<ssize_t>(sent.size()) &&
      sent == kToken;
  // The device's pieces go out as they are sent, as the simulator's do (no wait for an ACK).
  const int on = 1;
  ::setsockopt(device, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::send(device, reply.data(), reply.size(), MSG_NOSIGNAL);
  if (reply == xpipe::kTokenAck) return device;
  ::close(device);
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int32_t stranger = in.ConsumeIntegral<int32_t>();
  const bool hangUp = in.ConsumeBool();
  const std::vector<uint8_t> hostBytes =
      in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 512));

  // Over TCP the device end answers the token with the acknowledgement or with other bytes.
  const bool tcp = in.ConsumeBool();
  std::string reply = xpipe::kTokenAck;
  if (tcp && in.ConsumeBool()) {
    reply = in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 12));
    if (reply.rfind(xpipe::kTokenAck, 0) == 0) reply = xpipe::kTokenAck;
  }
  if (tcp)
    setenv("XPIPE_ADDRESS", g_tcpAddress.c_str(), 1);
  else
    unsetenv("XPIPE_ADDRESS");
  int device = -1;
  bool tokenSeen = false;
  std::thread deviceEnd;
  if (tcp) deviceEnd = std::thread([&] { device = AnswerToken(reply, &tokenSeen); });
  const int32_t handle = open_xpipe_ex(0, 0, 0, 0);
  if (tcp) {
    deviceEnd.join();
    FUZZ_CHECK(tokenSeen, "the host did not send its token first");
    if (reply != xpipe::kTokenAck) {
      FUZZ_CHECK(handle == 0, "a pipe opened without the acknowledgement");
      FUZZ_CHECK(!XpipeRefusal().empty(), "a pipe without the acknowledgement not refused");
      return 0;
    }
  }
  FUZZ_CHECK(handle != 0, "the pipe did not open");
  if (!tcp) device = ::accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
  FUZZ_CHECK(device >= 0, "the device end did not accept");
  FUZZ_CHECK(get_xpipe_state_ex(handle) == 2, "a fresh pipe is not ready");

  // A handle that is not this one is refused, whatever its value.
  if (stranger != handle) {
    uint8_t scratch[4];
    FUZZ_CHECK(read_xpipe_ex(scratch, 4, stranger, 0, 0) < 0, "a stranger handle read");
    FUZZ_CHECK(write_xpipe_ex(scratch, 4, stranger) < 0, "a stranger handle wrote");
    FUZZ_CHECK(get_xpipe_state_ex(stranger) != 2, "a stranger handle is ready");
    FUZZ_CHECK(wait_xpipe_ex(stranger, 0) < 0, "a stranger handle waited");
  }

  if (!hostBytes.empty()) {
    FUZZ_CHECK(write_xpipe_ex(hostBytes.data(), static_cast<int32_t>(hostBytes.size()), handle) ==
                   static_cast<int32_t>(hostBytes.size()),
               "a host write was cut");
    FUZZ_CHECK(ReceiveAll(device, hostBytes.size()) == hostBytes, "host bytes changed on the way");
  }

  // The device sends its pieces, the host reads in pieces of its own (as much as is there after
  // each one, so the socket never fills), then the device perhaps hangs up.
  std::vector<uint8_t> deviceBytes;
  std::vector<uint8_t> read;
  int capacity = 1;
  auto readWhatIsThere = [&] {
    for (;;) {
      if (read.size() < deviceBytes.size())
        FUZZ_CHECK(get_xpipe_state_ex(handle) == 2, "data is waiting but the pipe is not ready");
      uint8_t buffer[257];
      const int32_t n = read_xpipe_ex(buffer, capacity, handle, 0, 0);
      FUZZ_CHECK(n <= capacity, "read more than asked");
      if (n <= 0) return n;
      read.insert(read.end(), buffer, buffer + n);
      capacity = capacity % 257 + 1;
    }
  };
  while (in.remaining_bytes() > 0) {
    const std::vector<uint8_t> piece = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(1, 200));
    if (piece.empty()) break;
    FUZZ_CHECK(::send(device, piece.data(), piece.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(piece.size()),
               "the device end could not send");
    deviceBytes.insert(deviceBytes.end(), piece.begin(), piece.end());
    FUZZ_CHECK(wait_xpipe_ex(handle, 1000) == 1, "data sent but the host is not woken");
    FUZZ_CHECK(readWhatIsThere() == 0, "the pipe failed while the device is there");
  }
  if (hangUp) {
    // Over TCP the hang-up reaches the host a moment later (on a loaded machine the loopback
    // delivers it after the close returns), so the host waits for it as it waits for data.
    ::close(device);
    FUZZ_CHECK(wait_xpipe_ex(handle, 1000) == 1, "a hang-up does not wake the host");
  }
  const int32_t last = readWhatIsThere();
  FUZZ_CHECK(hangUp ? last < 0 : last == 0, "the end of the data reported wrongly");
  FUZZ_CHECK(read == deviceBytes, "device bytes changed on the way");
  if (hangUp)
    FUZZ_CHECK(get_xpipe_state_ex(handle) == -1, "a hang-up not reported");
  else if (const int32_t state = get_xpipe_state_ex(handle); state != 2) {
    pollfd p{device, POLLIN | POLLOUT, 0};
    const int r = ::poll(&p, 1, 0);
    std::fprintf(stderr, "state %d; device end poll %d revents %#x; %zu bytes sent, %zu read\n",
                 state, r, p.revents, deviceBytes.size(), read.size());
    FUZZ_CHECK(state == 2, "a pipe without a hang-up not ready");
  }

  FUZZ_CHECK(close_xpipe_ex(handle) == 0, "the pipe did not close");
  FUZZ_CHECK(get_xpipe_state_ex(handle) == -1, "a closed handle still works");
  if (!hangUp) ::close(device);
  return 0;
}
