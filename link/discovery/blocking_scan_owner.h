#pragma once

#include <cstdint>
#include <functional>

#include "link/discovery/scan_owner.h"
#include "link/discovery/scan_table.h"

namespace discovery {

// An owner without an event loop (velcon-cli, tests, benchmarks): its poll timer is kept by the
// thread that runs the scan, which sleeps in the operating system until the shot is due or a
// worker ends, whichever comes first.
class BlockingScanOwner : public IScanOwner {
 public:
  bool SchedulePoll(int delayMs) override;
  void CancelPoll() override { armed_ = false; }

  // Runs the poll routine until the scan has finished. afterPoll (if given) is called after each
  // poll; when it returns false the scan is stopped and the run ends.
  void RunToEnd(ScanTable& table, const std::function<bool()>& afterPoll = {});

 private:
  bool armed_ = false;
  uint64_t dueMs_ = 0;
};

}  // namespace discovery
