/*
 * Polls one descriptor for input, retrying when a signal interrupts the call; a negative
 * descriptor gives false at once and a negative timeout only looks.
 */
#include "platform/posix/wait.h"

#include <poll.h>

#include <cerrno>

namespace platform {

bool WaitForInput(int fd, int timeoutMs) {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

}  // namespace platform
