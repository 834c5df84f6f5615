#pragma once

#include <cstdint>

namespace platform {

// Milliseconds on a clock that never jumps back.
uint64_t MonotonicMs();
// Process CPU time (user + system) in microseconds, for benchmarks.
uint64_t ProcessCpuMicros();
// Real pauses only: paced protocol steps and retry intervals the device needs. Never use it to
// wait for input; see WaitForInput.
void SleepMs(int ms);

}  // namespace platform
