/*
 * Takes an exclusive flock on an opened or created lock file; closing its descriptor in the
 * destructor releases it.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FileLock::FileLock(const std::string& lockPath) {
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // handle_ is set only after open succeeds, so the destructor closes only a real descriptor.
  handle_ = fd;
  int result;
  do {
    // Retries when a signal interrupts the wait.
    result = ::flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  locked_ = result == 0;
}

FileLock::~FileLock() {
  // Closing the descriptor releases the lock.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace platform
