#pragma once

namespace platform {

// Blocks until the descriptor has input (or hangs up) or timeoutMs passes. Returns true when a
// read would not block. timeoutMs <= 0 only looks.
bool WaitForInput(int fd, int timeoutMs);

}  // namespace platform
