#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// Milliseconds on a clock that never jumps back.
uint64_t MonotonicMs();
// Process CPU time (user + system) in microseconds, for benchmarks.
uint64_t ProcessCpuMicros();
// The calendar time t in this machine's time zone.
std::tm LocalTime(std::time_t t);
// Real pauses only: paced protocol steps and retry intervals the device needs. Never use it to
// wait for input; wait on the device (SerialDevice::Wait) or the event instead.
void SleepMs(int ms);

}  // namespace platform
