/*
 * Wraps steady_clock for monotonic milliseconds, getrusage for process CPU time and sleep_for for
 * real pauses.
 */
#include "platform/clock.h"

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace platform {

uint64_t MonotonicMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t ProcessCpuMicros() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  auto micros = [](const timeval& tv) {
    // Joins seconds and microseconds: 2 s and 500 us give 2000500.
    return static_cast<uint64_t>(tv.tv_sec) * 1000000u + static_cast<uint64_t>(tv.tv_usec);
  };
  return micros(ru.ru_utime) + micros(ru.ru_stime);
}

void SleepMs(int ms) {
  // Zero or negative pauses return at once.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform
