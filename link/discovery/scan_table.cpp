/*
 * Runs a port scan as a set of queued jobs, at most one worker thread per slot, watched from the
 * owner's thread. AddScanJob queues jobs and StartScan resets their counters and starts as many as
 * there are free slots. The owner then calls Poll each time its timer fires: Poll sums progress,
 * joins ended workers, gathers found settings, fills freed slots and re-arms the timer. Workers
 * share only their job records, the slot flags and the ended counter with this thread. StopScan
 * raises every stop flag and joins every worker, with a bounded wait for them to end first.
 */
#include "link/discovery/scan_table.h"

#include <system_error>

#include "platform/clock.h"

namespace discovery {

// Each slot starts free; StartQueuedJobs hands a job to the first flag it finds true.
ScanTable::ScanTable() {
  for (auto& slot : slotFree_) slot.store(true);
}

ScanTable::~ScanTable() {
  // Joins any worker before the job records it writes to are destroyed, since destroying a
  // joinable std::thread terminates the program.
  StopScan();
}

void ScanTable::ResetScan() {
  StopScan();
  jobs_.clear();
  found_.clear();
  started_ = 0;
  totalTries_ = 0;
  triesDone_ = 0;
  // An empty table reports itself finished.
  finished_ = true;
}

void ScanTable::SetScanOwner(IScanOwner* owner) {
  // Setting the same owner again leaves a running scan alone.
  if (owner == owner_) return;
  ResetScan();
  owner_ = owner;
}

bool ScanTable::CanQueue(int port) const {
  // Ports 1 to 256, at most 256 jobs, and a port is never queued twice.
  if (port < kFirstPort || port > kLastPort) return false;
  if (static_cast<int>(jobs_.size()) >= kMaxScanJobs) return false;
  for (const auto& job : jobs_) {
    if (job->port == port) return false;
  }
  return true;
}

void ScanTable::RememberedFirst(ScanJob& job) const {
  if (memory_ == nullptr) return;
  if (const auto remembered = memory_->Find(job.port)) TryFirst(job, *remembered);
}

bool ScanTable::AddScanJob(int port, int baud, int dataBits, int stopBits, int parity) {
  if (!CanQueue(port)) return false;
  auto job = std::make_unique<ScanJob>();
  PrepareScanJob(*job, port, baud, dataBits, stopBits, parity);
  RememberedFirst(*job);
  jobs_.push_back(std::move(job));
  return true;
}

bool ScanTable::AddScanJob(int port, const ScanLists& lists) {
  if (!CanQueue(port)) return false;
  auto job = std::make_unique<ScanJob>();
  PrepareScanJob(*job, port, lists);
  RememberedFirst(*job);
  jobs_.push_back(std::move(job));
  return true;
}

bool ScanTable::StartScan() {
  StopScan();
  if (owner_ == nullptr || jobs_.empty()) return false;
  started_ = 0;
  finished_ = false;
  found_.clear();
  triesDone_ = 0;
  totalTries_ = 0;
  for (auto& job : jobs_) {
    totalTries_ += job->totalTries;
    job->found = false;
    job->stop = false;
    job->done = false;
    job->triesDone = 0;
    job->exitCode = 0;
    job->slot = -1;
  }
  // Taken before any worker starts, so a WaitForWorkerEnd right after StartScan wakes on the first
  // worker that ends.
  endedAtPoll_ = ended_.EndedCount();
  StartQueuedJobs();
  pollArmed_ = owner_->SchedulePoll(kFirstPollMs);
  // Workers already started are stopped and joined again, so a failed start leaves nothing
  // running.
  if (!pollArmed_) {
    StopScan();
    return false;
  }
  return true;
}

int ScanTable::StartQueuedJobs() {
  int startedNow = 0;
  while (started_ < static_cast<int>(jobs_.size())) {
    int slot = 0;
    while (slot < kWorkerSlots && !slotFree_[static_cast<size_t>(slot)].load()) ++slot;
    // All slots busy: the rest of the queue waits for a later Poll. With six jobs, four start here
    // and the fifth starts on the first slot a worker frees.
    if (slot == kWorkerSlots) break;
    ScanJob& job = *jobs_[static_cast<size_t>(started_)];
    std::atomic<bool>& slotFlag = slotFree_[static_cast<size_t>(slot)];
    job.slot = slot;
    // Claimed before the thread starts, so the worker alone frees it when it ends.
    slotFlag.store(false);
    try {
      job.worker = std::thread(RunScanJob, std::ref(job), std::cref(makeLink_), memory_.get(),
                               std::ref(slotFlag), std::ref(ended_));
    } catch (const std::system_error&) {
      // No thread: the slot stays free and the job counts as started; it is not retried.
      slotFlag.store(true);
    }
    ++started_;
    ++startedNow;
  }
  return startedNow;
}

bool ScanTable::ReapWorker(ScanJob& job) {
  if (!job.worker.joinable()) return false;
  job.worker.join();
  job.done = true;
  return true;
}

void ScanTable::StopScan() {
  if (owner_ != nullptr && pollArmed_) owner_->CancelPoll();
  pollArmed_ = false;
  for (auto& job : jobs_) job->stop = true;

  const uint64_t deadline = platform::MonotonicMs() + kStopWaitMs;
  for (;;) {
    const int seen = ended_.EndedCount();
    bool allEnded = true;
    for (auto& job : jobs_) {
      if (!job->worker.joinable()) continue;
      // Only a worker that has raised its exit code is joined here, because it does that last and
      // the join returns at once.
      if (job->exitCode.load() == ScanJob::kExitCodeNormal) {
        ReapWorker(*job);
      } else {
        allEnded = false;
      }
    }
    const uint64_t now = platform::MonotonicMs();
    if (allEnded || now >= deadline) break;
    // Wakes when any worker reports its end, or when the time left before the deadline runs out.
    ended_.WaitChange(seen, static_cast<int>(deadline - now));
  }
  // Every wait inside a worker is bounded, so one still busy here is finishing its last try;
  // it is joined rather than abandoned with a port open.
  for (auto& job : jobs_) ReapWorker(*job);
  MarkAllEnded();
}

void ScanTable::MarkAllEnded() {
  for (auto& slot : slotFree_) slot.store(true);
  for (auto& job : jobs_) {
    job->done = true;
    job->stop = true;
  }
  // Progress reads 100 after a stop, whatever was actually tried.
  triesDone_ = totalTries_;
  finished_ = true;
}

void ScanTable::Poll() {
  if (owner_ != nullptr) owner_->CancelPoll();
  pollArmed_ = false;
  // Recorded first, so a later WaitForWorkerEnd returns for any worker ending after this poll.
  endedAtPoll_ = ended_.EndedCount();
  // Rebuilt from scratch each poll, in table order, capped at kMaxFound.
  found_.clear();
  long long sum = 0;
  bool allEnded = true;
  for (int i = 0; i < started_; ++i) {
    ScanJob& job = *jobs_[static_cast<size_t>(i)];
    // A worker sets its count to its job's total when it ends, so a job that found early still
    // counts fully. Example: 30 of 120 tries gives 25.0 percent.
    sum += job.triesDone.load();
    if (job.worker.joinable()) {
      // A worker raises its exit code last, so joining it here never blocks.
      if (job.exitCode.load() == ScanJob::kExitCodeNormal) {
        ReapWorker(job);
      } else {
        allEnded = false;
      }
    }
    if (job.found.load() && static_cast<int>(found_.size()) < kMaxFound) {
      found_.push_back(job.foundSettings);
    }
  }
  triesDone_ = sum;
  // A job started just now keeps the scan alive for at least one more poll.
  if (StartQueuedJobs() > 0) allEnded = false;
  if (allEnded) {
    MarkAllEnded();
    return;
  }
  pollArmed_ = owner_ != nullptr && owner_->SchedulePoll(kPollMs);
  // An owner that can no longer time the poll would leave the workers unwatched.
  if (!pollArmed_) StopScan();
}

double ScanTable::ScanProgress() const {
  if (totalTries_ <= 0) return 0.0;
  return static_cast<double>(triesDone_) * 100.0 / static_cast<double>(totalTries_);
}

const devlink::SerialSettings* ScanTable::GetFound(int index) const {
  if (index < 0 || index >= static_cast<int>(found_.size())) return nullptr;
  return &found_[static_cast<size_t>(index)];
}

int ScanTable::RunningWorkers() const {
  int running = 0;
  for (const auto& job : jobs_) {
    // A worker counts until it raises its exit code, even when its thread is still joinable after
    // that.
    if (job->worker.joinable() && job->exitCode.load() != ScanJob::kExitCodeNormal) ++running;
  }
  return running;
}

void ScanTable::WaitForWorkerEnd(int timeoutMs) const {
  ended_.WaitChange(endedAtPoll_, timeoutMs);
}

}  // namespace discovery
