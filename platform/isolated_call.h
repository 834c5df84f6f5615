#pragma once

#include <functional>
#include <string>

namespace platform {

enum class IsolatedResult { kDone, kFailed, kTimedOut };

// Runs work in a copy of this process and hands back the text it returned. A library that
// aborts or crashes on hostile input (a decoder's assertion, say) then takes down only the copy:
// the result is kFailed, or kTimedOut when the copy did not end within timeoutMs (it is killed).
// work must not touch windows or other threads' state; it sees a snapshot of the memory.
IsolatedResult RunIsolated(const std::function<std::string()>& work, int timeoutMs,
                           std::string* output);

}  // namespace platform
