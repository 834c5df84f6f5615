/*
 * Windows forms of the clock helpers: the CPU time this process has used, and local time written
 * into a caller-owned tm.
 */
#include <windows.h>

#include "platform/clock.h"

namespace platform {

uint64_t ProcessCpuMicros() {
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // Ticks divided by 10 give microseconds: 25,000,000 ticks (2.5 s) become 2,500,000.
  return (ticks(kernel) + ticks(user)) / 10;  // 100 ns units
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  ::localtime_s(&local, &t);
  return local;
}

}  // namespace platform
