#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "link/discovery/port_memory.h"
#include "link/discovery/scan_job.h"
#include "link/discovery/scan_owner.h"
#include "link/discovery/scan_values.h"
#include "link/discovery/scan_worker.h"
#include "link/serial_settings.h"

namespace discovery {

// The port scan: one job per port, run on at most four worker threads, each with its private
// link and transport. Every operation is called from the owner's thread; the workers share only
// their job records and the slot flags with it.
class ScanTable {
 public:
  ScanTable();
  ~ScanTable();
  ScanTable(const ScanTable&) = delete;
  ScanTable& operator=(const ScanTable&) = delete;

  // Stops a running scan and forgets every job and result.
  void ResetScan();
  // A different owner first stops a running scan and resets the table.
  void SetScanOwner(IScanOwner* owner);
  IScanOwner* ScanOwner() const { return owner_; }
  // Queues a job; kAuto (-1) for a parameter searches its full list. false for a port outside
  // 1..256, a full table, or a port already queued.
  bool AddScanJob(int port, int baud, int dataBits, int stopBits, int parity);
  // The same with value lists of the caller's choosing (a narrower search than Auto).
  bool AddScanJob(int port, const ScanLists& lists);
  // Starts the first jobs on free slots and the poll timer. false without an owner, without jobs,
  // or when the owner cannot time the poll.
  bool StartScan();
  // Asks every worker to stop and waits for them (each ends within one try, well inside 3000 ms).
  void StopScan();
  // The timer routine: collects results, starts queued jobs on freed slots, and re-arms the timer
  // until every worker has ended.
  void Poll();

  // Percent of all tries done, as of the last poll; 0 when there is nothing to try.
  double ScanProgress() const;
  int FoundCount() const { return static_cast<int>(found_.size()); }
  // The found device at index in table order; nullptr when out of range.
  const devlink::SerialSettings* GetFound(int index) const;
  bool ScanFinished() const { return finished_; }

  int JobCount() const { return static_cast<int>(jobs_.size()); }
  const ScanJob& Job(int index) const { return *jobs_[static_cast<size_t>(index)]; }
  // Workers running now (not yet ended).
  int RunningWorkers() const;
  // Blocks the owner's thread until a worker ends or timeoutMs passes (for owners without an
  // event loop).
  void WaitForWorkerEnd(int timeoutMs) const;

  // The settings each port last answered at: tried first by the jobs queued from now on, and
  // updated with what the workers find. Without one, jobs keep the usual order.
  void SetPortMemory(std::shared_ptr<PortMemory> memory) { memory_ = std::move(memory); }

  // Test seam: the private link each worker builds.
  void SetLinkFactory(LinkFactory factory) { makeLink_ = std::move(factory); }

 private:
  // Starts queued jobs, in table order, on the lowest free slots. Returns how many started.
  int StartQueuedJobs();
  // Joins the worker of a job whose thread has ended. true when it had one.
  static bool ReapWorker(ScanJob& job);
  void MarkAllEnded();
  // Puts the port's remembered settings first in a new job's order.
  void RememberedFirst(ScanJob& job) const;
  // false when port cannot be queued.
  bool CanQueue(int port) const;

  std::vector<std::unique_ptr<ScanJob>> jobs_;
  int started_ = 0;
  std::vector<devlink::SerialSettings> found_;
  IScanOwner* owner_ = nullptr;
  bool pollArmed_ = false;
  long long totalTries_ = 0;
  long long triesDone_ = 0;
  bool finished_ = true;
  std::array<std::atomic<bool>, kWorkerSlots> slotFree_;
  WorkerEndSignal ended_;
  // Workers ended as of the last poll, so a waiting owner wakes for the next one to end.
  int endedAtPoll_ = 0;
  LinkFactory makeLink_;
  std::shared_ptr<PortMemory> memory_;
};

}  // namespace discovery
