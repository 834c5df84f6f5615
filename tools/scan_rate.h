#pragma once

#include <cstdint>
#include <deque>

namespace tools {

// Counts scans, all of them and those of the last minute, for the line under the monitor.
class ScanRate {
 public:
  void Add(uint64_t nowMs, int scans);
  int Total() const { return total_; }
  // Scans that arrived within the minute before nowMs.
  int PerMinute(uint64_t nowMs);
  void Reset();

 private:
  struct Arrival {
    uint64_t ms;
    int scans;
  };
  std::deque<Arrival> recent_;
  int total_ = 0;
};

}  // namespace tools
