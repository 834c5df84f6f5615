/*
 * Adapts a session worker to the JobControl callbacks.
 */
#include "params/job_control.h"

#include "link/device_session.h"

namespace params {

JobControl FromWorker(devlink::WorkerContext& worker) {
  JobControl control;
  // Both lambdas hold the worker by reference, so the returned control must not outlive it.
  control.aborted = [&worker] { return worker.Aborted(); };
  control.progress = [&worker](float percent) { worker.SetProgress(percent); };
  return control;
}

}  // namespace params
