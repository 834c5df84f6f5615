/*
 * Runs a scan on the calling thread: SchedulePoll records when the next poll is due, and RunToEnd
 * waits for that time, polls, and repeats while armed.
 */
#include "link/discovery/blocking_scan_owner.h"

#include "platform/clock.h"

namespace discovery {

bool BlockingScanOwner::SchedulePoll(int delayMs) {
  // Negative delays count as zero.
  dueMs_ = platform::MonotonicMs() + static_cast<uint64_t>(delayMs < 0 ? 0 : delayMs);
  armed_ = true;
  return true;
}

void BlockingScanOwner::RunToEnd(ScanTable& table, const std::function<bool()>& afterPoll) {
  while (armed_ && !table.ScanFinished()) {
    const uint64_t now = platform::MonotonicMs();
    if (now < dueMs_) table.WaitForWorkerEnd(static_cast<int>(dueMs_ - now));
    table.Poll();
    if (afterPoll && !afterPoll()) {
      table.StopScan();
      break;
    }
  }
}

}  // namespace discovery
