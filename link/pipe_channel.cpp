/*
 * Drives the USB data pipe through the xpipe calls. Every read or write first polls the pipe state
 * until it reads ready. A pipe that reports itself gone, or that is not ready within kWaitLimitMs,
 * has its handle closed and cleared. open_ and handle_ together decide whether any operation is
 * tried at all.
 */
#include "link/pipe_channel.h"

#include "platform/clock.h"
#include "xpipe/xpipe_op.h"

namespace devlink {
namespace {

// The code treats state 2 as ready; StateGone treats 1 and -1 as gone. Any other state is waited
// on.
constexpr int32_t kStateReady = 2;

bool StateGone(int32_t state) {
  return state == 1 || state == -1;
}

}  // namespace

CPipeChannel::~CPipeChannel() {
  Close();
}

void CPipeChannel::DropHandle() {
  if (handle_ != 0) close_xpipe_ex(handle_);
  handle_ = 0;
  open_ = false;
}

bool CPipeChannel::WaitReady() {
  // Polls every kStatePollMs until the limit. With the limit at 2000 and the interval at 5, that
  // is about 400 looks.
  const uint64_t start = platform::MonotonicMs();
  for (;;) {
    const int32_t state = get_xpipe_state_ex(handle_);
    if (state == kStateReady) return true;
    if (StateGone(state) || platform::MonotonicMs() - start >= kWaitLimitMs) {
      DropHandle();
      return false;
    }
    // The library offers no event for the state change; the pipe is looked at again shortly.
    platform::SleepMs(kStatePollMs);
  }
}

int CPipeChannel::Open() {
  if (open_) return 1;
  handle_ = open_xpipe_ex(0, 0, 0, 0);
  if (handle_ == 0) return 0;
  // WaitReady has already dropped the handle on failure, so nothing stays open.
  if (!WaitReady()) return 0;
  open_ = true;
  return 1;
}

int CPipeChannel::Close() {
  if (handle_ == 0) {
    open_ = false;
    return 1;
  }
  const int32_t state = get_xpipe_state_ex(handle_);
  if (StateGone(state)) {
    close_xpipe_ex(handle_);
  } else if (state == kStateReady) {
    const uint64_t start = platform::MonotonicMs();
    // Retries the close until the library returns 0. Past the limit it returns 0 and keeps the
    // handle, so a later Close can try again.
    while (close_xpipe_ex(handle_) != 0) {
      if (platform::MonotonicMs() - start >= kWaitLimitMs) return 0;
      platform::SleepMs(kStatePollMs);
    }
  }
  // A pipe that never became ready is forgotten without a close call.
  handle_ = 0;
  open_ = false;
  return 1;
}

int CPipeChannel::Write(const uint8_t* buffer, int count) {
  if (!open_ || handle_ == 0 || buffer == nullptr || count <= 0) return 0;
  if (!WaitReady()) return 0;
  const int32_t n = write_xpipe_ex(buffer, count, handle_);
  // The negative count is still returned to the caller after the handle is dropped.
  if (n < 0) DropHandle();
  return n;
}

int CPipeChannel::Read(uint8_t* buffer, int capacity) {
  if (!open_ || handle_ == 0 || buffer == nullptr || capacity <= 0) return 0;
  if (!WaitReady()) return 0;
  const int32_t n = read_xpipe_ex(buffer, capacity, handle_, 0, 0);
  if (n < 0) {
    DropHandle();
    return 0;
  }
  return n;
}

WaitResult CPipeChannel::WaitReadable(int timeoutMs) {
  if (!open_ || handle_ == 0) return WaitResult::kGone;
  // A negative timeout counts as 0 and only polls.
  const int32_t r = xpipe_wait_or_poll(handle_, timeoutMs < 0 ? 0 : timeoutMs);
  if (r < 0) return WaitResult::kGone;
  if (r == 0) return WaitResult::kTimeout;
  // Input or a hang-up: the state tells which.
  return StateGone(get_xpipe_state_ex(handle_)) ? WaitResult::kGone : WaitResult::kReady;
}

}  // namespace devlink
