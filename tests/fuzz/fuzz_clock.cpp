#include "fuzz_clock.h"

#include <atomic>

#include "platform/clock.h"

namespace {
// Starts far from zero, as a real monotonic clock does.
std::atomic<uint64_t> g_nowMs{1000000};
}  // namespace

namespace fuzz {
void AdvanceMs(uint64_t ms) {
  g_nowMs += ms;
}
}  // namespace fuzz

namespace platform {
uint64_t MonotonicMs() {
  return g_nowMs.load();
}
void SleepMs(int ms) {
  if (ms > 0) g_nowMs += static_cast<uint64_t>(ms);
}
}  // namespace platform
