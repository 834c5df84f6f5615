#include "flasher/byte_channel.h"

#include <mutex>

#include "platform/port_registry.h"
#include "xpipe/xpipe_op.h"

namespace flasher {
namespace {

// The flasher passes these two read arguments to the library; it does not interpret them.
constexpr int32_t kPipeReadA = 10;
constexpr int32_t kPipeReadB = 1;
constexpr int32_t kPipeReady = 2;
constexpr int kDrainPiece = 32;

std::mutex g_pipeMutex;
int32_t g_pipeHandle = 0;

int32_t PipeHandle() {
  std::lock_guard<std::mutex> lock(g_pipeMutex);
  return g_pipeHandle;
}

bool OpenPipe() {
  std::lock_guard<std::mutex> lock(g_pipeMutex);
  if (g_pipeHandle == 0) g_pipeHandle = open_xpipe_ex(0, 0, 0, 0);
  return g_pipeHandle != 0;
}

void ClosePipe() {
  std::lock_guard<std::mutex> lock(g_pipeMutex);
  if (g_pipeHandle != 0) close_xpipe_ex(g_pipeHandle);
  g_pipeHandle = 0;
}

}  // namespace

void ResetDataPipe() {
  ClosePipe();
}

bool ByteChannel::Open(int port, int baud) {
  Close();
  lost_ = false;
  if (port == 0) {
    if (!OpenPipe()) return false;
  } else {
    const std::string path = platform::DevicePathForPort(port);
    if (path.empty() || !serial_.Open(path, platform::LineSettings{baud, 8, 1, 0})) return false;
  }
  port_ = port;
  open_ = true;
  return true;
}

void ByteChannel::Close() {
  if (!open_) return;
  if (port_ == 0) {
    ClosePipe();
  } else {
    uint8_t piece[kDrainPiece];
    while (serial_.Read(piece, kDrainPiece) > 0) {
    }
    serial_.Close();
  }
  open_ = false;
}

bool ByteChannel::PipeReady() {
  const int32_t handle = PipeHandle();
  if (handle == 0) return false;
  const int32_t state = get_xpipe_state_ex(handle);
  if (state == 1 || state == -1) lost_ = true;
  return state == kPipeReady;
}

int ByteChannel::Read(uint8_t* buffer, int n) {
  if (!open_ || n <= 0) return 0;
  if (port_ == 0) {
    if (!PipeReady()) return 0;
    const int32_t handle = PipeHandle();
    // Only call the library when input is there, so an empty pipe costs no read wait.
    if (xpipe_wait_or_poll(handle, 0) <= 0) return 0;
    const int32_t got = read_xpipe_ex(buffer, n, handle, kPipeReadA, kPipeReadB);
    if (got < 0) lost_ = true;
    return got > 0 ? got : 0;
  }
  int got = serial_.Read(buffer, n);
  if (got > 0 || serial_.Wait(0) == platform::SerialWait::kTimeout) return got;
  // Input arrived just now, or the line hung up: a second read tells them apart.
  got = serial_.Read(buffer, n);
  if (got == 0) lost_ = true;
  return got;
}

int ByteChannel::Write(const uint8_t* buffer, int n) {
  if (!open_ || n <= 0) return 0;
  if (port_ == 0) {
    if (!PipeReady()) return 0;
    // The library's result is not examined; a gone pipe shows in its state.
    write_xpipe_ex(buffer, n, PipeHandle());
    return n;
  }
  return serial_.Write(buffer, n) == n ? n : 0;
}

int ByteChannel::WriteByteByByte(const uint8_t* buffer, int n) {
  if (port_ == 0) return Write(buffer, n);
  int done = 0;
  while (done < n && Write(buffer + done, 1) == 1) ++done;
  return done;
}

bool ByteChannel::WaitReadable(int timeoutMs) {
  if (!open_) return false;
  if (port_ == 0) {
    const int32_t handle = PipeHandle();
    return handle != 0 && xpipe_wait_or_poll(handle, timeoutMs) > 0;
  }
  return serial_.Wait(timeoutMs) != platform::SerialWait::kTimeout;
}

}  // namespace flasher
