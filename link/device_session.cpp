/*
 * Owns the pipe, the link and the transport, wires them together once, and runs one background
 * worker thread at a time. The session tracks which kind of link is open. WorkerContext gives the
 * running job the transport and the link, along with the shared atomics for abort, progress and
 * the read and write flags. The worker reports its end by storing an exit code under endMutex_ and
 * signalling ended_. WorkerFinished polls for that end and WaitWorker waits for it, and both join
 * the thread once the code is no longer kWorkerStillActive.
 */
#include "link/device_session.h"

#include <chrono>

#include "link/answer_frame.h"

namespace devlink {

CCommandTransport& WorkerContext::Transport() {
  return session_.transport_;
}
CDeviceLink& WorkerContext::Link() {
  return session_.link_;
}
bool WorkerContext::Aborted() const {
  return session_.abort_.load();
}
void WorkerContext::SetProgress(float percent) {
  session_.progress_.store(percent);
}
void WorkerContext::SetReadDone(bool done) {
  session_.readDone_.store(done);
}
void WorkerContext::SetWriteDone(bool done) {
  session_.writeDone_.store(done);
}

CDeviceSession::CDeviceSession() {
  link_.AttachPipe(&pipe_);
  transport_.SetLink(&link_);
  // Nothing is open yet, so this Close only confirms a closed state and returns 1.
  link_.Close();
}

CDeviceSession::~CDeviceSession() {
  // Every wait inside a job is bounded and looks at the abort flag, so the join ends.
  RequestAbort();
  JoinWorker();
  // The link is closed first because it may hold the pipe as its open channel. CDeviceLink's
  // destructor leaves the pipe alone, so the pipe is closed here as well.
  link_.Close();
  pipe_.Close();
}

LinkKind CDeviceSession::KindFromLink() const {
  // Serial takes precedence; the pipe is reported only when no serial port is open.
  if (link_.SerialOpen()) return link_.UsbComEmulation() ? kLinkUsbComEmulation : kLinkRs232;
  if (link_.PipeOpen()) return kLinkUsbDataPipe;
  return kLinkNotConnected;
}

int CDeviceSession::Open(const SerialSettings& settings) {
  link_.SetSettings(settings);
  const int opened = link_.Open();
  // A failed open always records kLinkNotConnected.
  kind_.store(opened ? KindFromLink() : kLinkNotConnected);
  return opened;
}

int CDeviceSession::Close() {
  const int closed = link_.Close();
  // The kind is recomputed even when the close fails, so a pipe that refused to close keeps
  // kLinkUsbDataPipe.
  kind_.store(KindFromLink());
  return closed;
}

int CDeviceSession::CheckConnection(IOLog* log) {
  // kNoToken means the caller does not hold the lock; startLog makes the log begin with this
  // probe.
  return Probe(transport_, CLinkLock::kNoToken, log, /*startLog=*/true) ? 1 : 0;
}

void CDeviceSession::RunWorker(WorkerJob job) {
  int code = kWorkerExitCode;
  // If abort is already set, the job is skipped but its end is still reported with
  // kWorkerExitCode.
  if (!abort_.load()) {
    progress_.store(0.0f);
    WorkerContext context(*this);
    try {
      job(context);
    } catch (...) {
      // A job must not take the program down; its end is still reported so the window can go on.
      code = kWorkerFailed;
    }
  }
  {
    // The code is stored under the mutex so that WaitWorker cannot check its predicate and start
    // waiting between this store and the notify.
    std::lock_guard<std::mutex> guard(endMutex_);
    exitCode_.store(code);
  }
  ended_.notify_all();
}

bool CDeviceSession::Launch(WorkerJob job) {
  // Any previous thread must be joined first, because assigning to a joinable std::thread
  // terminates the program.
  JoinWorker();
  readDone_.store(false);
  progress_.store(0.0f);
  // The code is set before the thread starts, so StartJob and WaitWorker see the worker as active
  // at once.
  exitCode_.store(kWorkerStillActive);
  try {
    worker_ = std::thread(&CDeviceSession::RunWorker, this, std::move(job));
  } catch (...) {
    exitCode_.store(kWorkerFailed);
    return false;
  }
  return true;
}

bool CDeviceSession::StartJob(WorkerJob job) {
  // A worker that has ended but not been joined is not refused here; Launch joins it.
  if (worker_.joinable() && exitCode_.load() == kWorkerStillActive) return false;
  return Launch(std::move(job));
}

bool CDeviceSession::StartJobIfNoWorker(WorkerJob job) {
  // Even an ended worker blocks this until WorkerFinished or WaitWorker has joined it.
  if (worker_.joinable()) return false;
  return Launch(std::move(job));
}

void CDeviceSession::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

bool CDeviceSession::WorkerFinished() {
  if (!worker_.joinable()) return true;
  if (exitCode_.load() == kWorkerStillActive) return false;
  // The code is stored just before RunWorker returns, so this join waits at most for that return.
  JoinWorker();
  return true;
}

bool CDeviceSession::WaitWorker(int ms) {
  if (!worker_.joinable()) return true;
  {
    std::unique_lock<std::mutex> guard(endMutex_);
    // A negative ms is treated as 0, which checks the predicate without waiting.
    if (!ended_.wait_for(guard, std::chrono::milliseconds(ms < 0 ? 0 : ms),
                         [this] { return exitCode_.load() != kWorkerStillActive; })) {
      return false;
    }
  }
  JoinWorker();
  return true;
}

}  // namespace devlink
