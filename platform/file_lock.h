#pragma once

#include <cstdint>
#include <string>

namespace platform {

// An exclusive lock on a lock file (created when missing), held for the life of the object, so
// that programs and threads that read, change and rewrite a shared file take turns. Waits while
// another holder has it; holders keep it only for a small read and write.
class FileLock {
 public:
  explicit FileLock(const std::string& lockPath);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // false when the lock file could not be opened or locked; the caller goes on unlocked.
  bool Locked() const { return locked_; }

 private:
  std::intptr_t handle_ = -1;  // the lock file, as the operating system names it
  bool locked_ = false;
};

}  // namespace platform
