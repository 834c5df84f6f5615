/*
 * Sums user and system CPU time from getrusage and converts calendar time with the reentrant
 * localtime_r.
 */
#include <sys/resource.h>

#include "platform/clock.h"

namespace platform {

uint64_t ProcessCpuMicros() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  auto micros = [](const timeval& tv) {
    return static_cast<uint64_t>(tv.tv_sec) * 1000000u + static_cast<uint64_t>(tv.tv_usec);
  };
  return micros(ru.ru_utime) + micros(ru.ru_stime);
}

std::tm LocalTime(std::time_t t) {
  // Zero-initialised, so every field has a defined value.
  std::tm local{};
  ::localtime_r(&t, &local);
  return local;
}

}  // namespace platform
