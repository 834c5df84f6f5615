#pragma once

// What a read or save job needs from whoever runs it: the abort request and a place for the
// progress. On the session worker these are the session's own flags (FromWorker); a caller that
// runs a job in its own thread (a benchmark, a test) fills them itself.

#include <functional>

namespace devlink {
class WorkerContext;
}

namespace params {

struct JobControl {
  std::function<bool()> aborted = [] { return false; };
  std::function<void(float)> progress = [](float) {};
};

JobControl FromWorker(devlink::WorkerContext& worker);

}  // namespace params
