#pragma once

// A virtual clock for the harnesses of timed protocols (linked with fuzz_clock.cpp in place of
// the platform clock): time moves only when the code pauses or a harness moves it, so a device
// that never answers costs no real time and every run is repeatable.

#include <cstdint>

namespace fuzz {

void AdvanceMs(uint64_t ms);

}  // namespace fuzz
