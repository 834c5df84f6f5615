#pragma once

#include <array>
#include <span>
#include <vector>

#include "link/baud_rates.h"

// The values a port scan tries and the timing it keeps.
namespace discovery {

// A scan parameter left to the search.
inline constexpr int kAuto = -1;

// Full value lists, in the order they are tried (the baud rates are the ones offered everywhere).
using devlink::kBaudRates;
inline constexpr std::array<int, 4> kDataBitsValues{8, 7, 6, 5};
inline constexpr std::array<int, 2> kStopBitsValues{1, 2};
// None, odd, even, mark, space: mark and space are tried although the lists offer only three.
inline constexpr std::array<int, 5> kParityValues{0, 1, 2, 3, 4};

inline constexpr int kMaxScanJobs = 256;
inline constexpr int kMaxFound = 256;
inline constexpr int kWorkerSlots = 4;
inline constexpr int kFirstPort = 1;
inline constexpr int kLastPort = 256;

inline constexpr int kFirstPollMs = 300;
inline constexpr int kPollMs = 100;
// Workers asked to stop have this long to end.
inline constexpr int kStopWaitMs = 3000;

// Answer time allowed for one try: one character time of slack below 57600 baud plus 300 ms.
constexpr int TryTimeoutMs(int baud) {
  return (baud > 0 ? 57600 / baud : 0) + 300;
}

// The list a job tries for one parameter: a value of the full list alone, anything else (Auto,
// a rate the list does not hold, a meaningless 0) the whole list in its order.
std::vector<int> ValuesToTry(int requested, std::span<const int> full);

}  // namespace discovery
