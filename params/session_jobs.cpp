/*
 * Runs reads and saves as jobs on the session's worker. Each Start function hands StartJob a
 * lambda that clears a done flag, runs the job and writes the result through the caller's pointer.
 * The store, log and result must therefore outlive the job. The Run functions first wait for any
 * running worker, then start the job and wait for it to end.
 */
#include "params/session_jobs.h"

#include "params/job_control.h"
#include "params/messages.h"

namespace params {
namespace {

// A worker's every wait is bounded; this only keeps a caller from blocking for ever on a fault.
constexpr int kJobWaitSliceMs = 1000;

void WaitForWorker(devlink::CDeviceSession& session) {
  // Polls in one-second slices until the worker has ended, with no overall limit.
  while (!session.WaitWorker(kJobWaitSliceMs)) {
  }
}

bool StartReadJob(devlink::CDeviceSession& session, ParameterStore& store, devlink::IOLog* log,
                  ReadResult* result, bool everything) {
  return session.StartJob([&store, log, result, everything](devlink::WorkerContext& worker) {
    // The read-done flag is cleared at the start and set only when the walk ended normally, so an
    // aborted or lost read leaves it false.
    worker.SetReadDone(false);
    const JobControl control = FromWorker(worker);
    *result = everything ? ReadEverything(store, worker.Transport(), log, control)
                         : ReadSection(store, worker.Transport(), log, control);
    if (result->done) worker.SetReadDone(true);
  });
}

}  // namespace

bool StartRead(devlink::CDeviceSession& session, ParameterStore& store, devlink::IOLog* log,
               ReadResult* result) {
  return StartReadJob(session, store, log, result, false);
}

bool StartFullRead(devlink::CDeviceSession& session, ParameterStore& store, devlink::IOLog* log,
                   ReadResult* result) {
  return StartReadJob(session, store, log, result, true);
}

bool StartSave(devlink::CDeviceSession& session, ParameterStore& store, devlink::IOLog* log,
               SaveOptions options, SaveResult* result) {
  return session.StartJob(
      [&store, log, result, options = std::move(options)](devlink::WorkerContext& worker) {
        // The write-done flag is set once SaveChanges returns, whatever its outcome.
        worker.SetWriteDone(false);
        *result = SaveChanges(store, worker.Transport(), log, FromWorker(worker), options);
        worker.SetWriteDone(true);
      });
}

bool RunOnWorker(devlink::CDeviceSession& session, devlink::WorkerJob job) {
  WaitForWorker(session);
  // Returns false when StartJob refuses; the second wait then does not happen.
  if (!session.StartJob(std::move(job))) return false;
  WaitForWorker(session);
  return true;
}

ReadResult RunFullRead(devlink::CDeviceSession& session, ParameterStore& store,
                       devlink::IOLog* log) {
  ReadResult result;
  WaitForWorker(session);
  // If the start is refused, the default result is returned, with done false and every count zero.
  if (StartFullRead(session, store, log, &result)) WaitForWorker(session);
  return result;
}

SaveResult RunSave(devlink::CDeviceSession& session, ParameterStore& store, devlink::IOLog* log,
                   SaveOptions options) {
  SaveResult result;
  WaitForWorker(session);
  // A refused start is reported as kSaveFailed, with returnValue left at 0.
  if (StartSave(session, store, log, std::move(options), &result))
    WaitForWorker(session);
  else
    result.messages.push_back(msg::kSaveFailed);
  return result;
}

}  // namespace params
