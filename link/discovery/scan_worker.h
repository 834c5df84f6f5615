#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "link/device_link.h"
#include "link/discovery/scan_job.h"

namespace discovery {

// Makes the private link of one worker. The default makes a plain CDeviceLink; tests hand in a
// link whose channel they control.
using LinkFactory = std::function<std::unique_ptr<devlink::CDeviceLink>()>;

// Lets the window thread block until some worker has ended, instead of looking again and again.
class WorkerEndSignal {
 public:
  void Notify();
  int EndedCount() const;
  // Waits until the ended count differs from seen or timeoutMs passes; returns the count.
  int WaitChange(int seen, int timeoutMs) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int ended_ = 0;
};

class PortMemory;

// Runs one job on the calling thread: every combination in try order on a private link and
// transport, until one answers the handshake, every combination failed, or job.stop is raised.
// Each try is bounded by its time-out, so a stop request is honoured within one try. What
// answered is kept in memory (if given). Frees slotFree and raises exitCode last.
void RunScanJob(ScanJob& job, const LinkFactory& makeLink, PortMemory* memory,
                std::atomic<bool>& slotFree, WorkerEndSignal& ended);

}  // namespace discovery
