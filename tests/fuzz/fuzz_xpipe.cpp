// The data-pipe library over its socket: whatever the device end sends, in whatever pieces,
// reads back whole and in order through reads of any size; a hang-up shows only once the data
// sent before it has been read; the host's writes arrive unchanged; and handles the library did
// not give out are refused.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "xpipe/xpipe_op.h"

namespace {

int g_listener = -1;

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
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int32_t stranger = in.ConsumeIntegral<int32_t>();
  const bool hangUp = in.ConsumeBool();
  const std::vector<uint8_t> hostBytes =
      in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 512));

  const int32_t handle = open_xpipe_ex(0, 0, 0, 0);
  FUZZ_CHECK(handle != 0, "the pipe did not open");
  const int device = ::accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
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
  if (hangUp) ::close(device);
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
