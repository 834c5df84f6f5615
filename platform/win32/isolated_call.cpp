#include "platform/isolated_call.h"

namespace platform {

// Windows cannot copy a running process. The work runs here, in this process, so a library that
// crashes takes the program with it; only a completed result is ever reported.
IsolatedResult RunIsolated(const std::function<std::string()>& work, int, std::string* output) {
  *output = work();
  return IsolatedResult::kDone;
}

}  // namespace platform
