#include "link/discovery/scan_worker.h"

#include <chrono>

#include "link/command_transport.h"
#include "link/discovery/port_memory.h"
#include "link/discovery/scan_values.h"

namespace discovery {

void WorkerEndSignal::Notify() {
  {
    std::lock_guard lock(mutex_);
    ++ended_;
  }
  changed_.notify_all();
}

int WorkerEndSignal::EndedCount() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

int WorkerEndSignal::WaitChange(int seen, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                    [&] { return ended_ != seen; });
  return ended_;
}

namespace {

// true when the combination answered; false when it did not or the job was asked to stop.
bool SearchJob(ScanJob& job, devlink::CDeviceLink& link, devlink::CCommandTransport& transport) {
  for (int index = 0; index < job.totalTries; ++index) {
    const ScanTry attempt = TryAt(job, index);
    transport.SetTimeout(TryTimeoutMs(attempt.baud));
    if (job.stop.load()) return false;
    link.SetSettings(SettingsForTry(job.port, attempt));
    bool answered = false;
    if (link.Open()) {
      answered = transport.Handshake(devlink::CLinkLock::kNoToken) == 1;
      link.Close();
    }
    if (answered) {
      job.foundSettings = link.GetSettings();
      job.triesToFind = index + 1;
      job.found.store(true);
      return true;
    }
    job.triesDone.fetch_add(1);
  }
  return false;
}

}  // namespace

void RunScanJob(ScanJob& job, const LinkFactory& makeLink, PortMemory* memory,
                std::atomic<bool>& slotFree, WorkerEndSignal& ended) {
  if (!job.stop.load()) {
    std::unique_ptr<devlink::CDeviceLink> link =
        makeLink ? makeLink() : std::make_unique<devlink::CDeviceLink>();
    devlink::CCommandTransport transport;
    transport.SetLink(link.get());
    // A memory that cannot be written only costs the next search its head start.
    if (SearchJob(job, *link, transport) && memory != nullptr) memory->Remember(job.foundSettings);
  }
  // Whether found, exhausted or stopped, the job is over: nothing further is tried on it.
  job.stop.store(true);
  job.done.store(true);
  job.triesDone.store(job.totalTries);
  slotFree.store(true);
  job.exitCode.store(ScanJob::kExitCodeNormal);
  ended.Notify();
}

}  // namespace discovery
