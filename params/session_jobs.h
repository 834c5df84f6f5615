#pragma once

// Reads and saves on the session's worker thread. The Start functions return at once (the
// window polls the session's progress and done flags); the result record is filled by the worker
// and may be read once the worker has finished. The Run functions start and wait, for callers
// without a window (velcon-cli, benchmarks).

#include "link/device_session.h"
#include "link/io_log.h"
#include "params/parameter_store.h"
#include "params/read_job.h"
#include "params/save_job.h"

namespace params {

// Reads store.readSection (the read-done flag is set when the walk ends normally). False when a
// worker is still running.
bool StartRead(devlink::CDeviceSession& session, ParameterStore& store, devlink::IOLog* log,
               ReadResult* result);
// The general read followed by every page read.
bool StartFullRead(devlink::CDeviceSession& session, ParameterStore& store, devlink::IOLog* log,
                   ReadResult* result);
// Saves the changes (the write-done flag is set when the save ran).
bool StartSave(devlink::CDeviceSession& session, ParameterStore& store, devlink::IOLog* log,
               SaveOptions options, SaveResult* result);

// Runs job on the session's worker and waits for it; false when it could not start.
bool RunOnWorker(devlink::CDeviceSession& session, devlink::WorkerJob job);

ReadResult RunFullRead(devlink::CDeviceSession& session, ParameterStore& store,
                       devlink::IOLog* log);
SaveResult RunSave(devlink::CDeviceSession& session, ParameterStore& store, devlink::IOLog* log,
                   SaveOptions options);

}  // namespace params
