/*
 * Keeps a running total of scans, capped at INT_MAX, and a queue of timestamped arrivals that
 * PerMinute trims to the last 60000 ms before summing them.
 */
#include "tools/scan_rate.h"

#include <climits>

namespace tools {
namespace {

constexpr uint64_t kMinuteMs = 60000;

}  // namespace

void ScanRate::Add(uint64_t nowMs, int scans) {
  if (scans <= 0) return;
  total_ = total_ > INT_MAX - scans ? INT_MAX : total_ + scans;
  recent_.push_back({nowMs, scans});
  PerMinute(nowMs);  // drops what has aged
}

int ScanRate::PerMinute(uint64_t nowMs) {
  while (!recent_.empty() && nowMs - recent_.front().ms >= kMinuteMs) recent_.pop_front();
  int count = 0;
  for (const Arrival& a : recent_) count += a.scans;
  return count;
}

void ScanRate::Reset() {
  recent_.clear();
  total_ = 0;
}

}  // namespace tools
