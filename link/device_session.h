#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "link/command_transport.h"
#include "link/device_link.h"
#include "link/io_log.h"
#include "link/link_kind.h"
#include "link/pipe_channel.h"

namespace devlink {

class CDeviceSession;

// What a job running on the session's worker sees. Jobs check Aborted() between frames and
// return at once when it is set.
class WorkerContext {
 public:
  explicit WorkerContext(CDeviceSession& session) : session_(session) {}
  CCommandTransport& Transport();
  CDeviceLink& Link();
  bool Aborted() const;
  // Progress in percent, 0..100, read by the window thread.
  void SetProgress(float percent);
  void SetReadDone(bool done);
  void SetWriteDone(bool done);

 private:
  CDeviceSession& session_;
};

using WorkerJob = std::function<void(WorkerContext&)>;

// The device object of the program: the data pipe, the link with that pipe attached, the
// transport bound to that link, the link kind, and at most one worker thread. Its flags are
// single atomic words shared between the worker and the window thread.
class CDeviceSession {
 public:
  // The exit code of a worker that ended normally.
  static constexpr int kWorkerExitCode = 13;
  // The exit code of a worker that is still running.
  static constexpr int kWorkerStillActive = 259;
  // The exit code of a worker whose job failed with an exception.
  static constexpr int kWorkerFailed = 1;

  CDeviceSession();
  virtual ~CDeviceSession();
  CDeviceSession(const CDeviceSession&) = delete;
  CDeviceSession& operator=(const CDeviceSession&) = delete;

  CPipeChannel& Pipe() { return pipe_; }
  CDeviceLink& Link() { return link_; }
  CCommandTransport& Transport() { return transport_; }

  // Opens the link with the given settings (no dialog) and sets the link kind from what opened.
  // 1 on success, 0 when nothing opened (kind: not connected).
  int Open(const SerialSettings& settings);
  // Closes the link; kind becomes not connected. 1 when nothing is left open.
  int Close();
  LinkKind Kind() const { return kind_.load(); }
  void SetKind(LinkKind kind) { kind_.store(kind); }
  // The kind that the link's open channel and flags give.
  LinkKind KindFromLink() const;

  // The connection check after the link opens: the probe of answer_frame.h (drain, '?', one
  // byte within 500 ms: 1 when it is '!'), which starts a new log (Reset before the '?').
  int CheckConnection(IOLog* log);

  // Starts job on the worker thread. False (and nothing starts) while the previous worker is
  // still running. Clears read-done and progress; the abort flag is left as it is (a set flag
  // ends the new worker at once), so the window clears it before a new start.
  bool StartJob(WorkerJob job);
  // The strict variant: starts nothing while any worker handle is held, even a finished one.
  bool StartJobIfNoWorker(WorkerJob job);
  // No worker, or the worker has ended; an ended worker is joined and forgotten.
  bool WorkerFinished();
  // Waits up to ms for the worker to end; true (and the worker joined) when it did or there was
  // none.
  bool WaitWorker(int ms);
  // kWorkerExitCode after a normal end, kWorkerStillActive while running.
  int WorkerExitCode() const { return exitCode_.load(); }

  void RequestAbort() { abort_.store(true); }
  void ClearAbort() { abort_.store(false); }
  bool AbortRequested() const { return abort_.load(); }
  float Progress() const { return progress_.load(); }
  bool ReadDone() const { return readDone_.load(); }
  bool WriteDone() const { return writeDone_.load(); }

 private:
  friend class WorkerContext;
  void RunWorker(WorkerJob job);
  bool Launch(WorkerJob job);
  void JoinWorker();

  CPipeChannel pipe_;
  CDeviceLink link_;
  CCommandTransport transport_;
  std::atomic<LinkKind> kind_{kLinkNotConnected};

  std::thread worker_;
  std::mutex endMutex_;
  std::condition_variable ended_;
  std::atomic<int> exitCode_{kWorkerExitCode};
  std::atomic<bool> abort_{false};
  std::atomic<float> progress_{0.0f};
  std::atomic<bool> readDone_{false};
  std::atomic<bool> writeDone_{false};
};

}  // namespace devlink
