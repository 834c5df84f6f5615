#include "link/link_lock.h"

#include <chrono>

namespace devlink {

bool CLinkLock::AcquireLocked(uint32_t* token, uint32_t* key) {
  if (locked_) return false;
  if (++token_ == 0) token_ = 1;
  if (++key_ == 0) key_ = 2;
  locked_ = true;
  if (token) *token = token_;
  if (key) *key = key_;
  return true;
}

void CLinkLock::SeedCounters(uint32_t token, uint32_t key) {
  std::lock_guard<std::mutex> guard(mutex_);
  token_ = token;
  key_ = key;
}

bool CLinkLock::Acquire(uint32_t* token, uint32_t* key) {
  std::lock_guard<std::mutex> guard(mutex_);
  return AcquireLocked(token, key);
}

bool CLinkLock::AcquireWait(int ms, uint32_t* token, uint32_t* key) {
  std::unique_lock<std::mutex> guard(mutex_);
  freed_.wait_for(guard, std::chrono::milliseconds(ms < 0 ? 0 : ms), [this] { return !locked_; });
  return AcquireLocked(token, key);
}

bool CLinkLock::Release(uint32_t key) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!locked_) return true;
  if (key != key_) return false;
  locked_ = false;
  freed_.notify_all();
  return true;
}

bool CLinkLock::IsOwner(uint32_t token) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return locked_ && token == token_;
}

bool CLinkLock::IsLocked() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return locked_;
}

CLinkLock::Use::Use(CLinkLock& lock, uint32_t token, int waitMs) : lock_(lock) {
  std::unique_lock<std::mutex> guard(lock_.mutex_);
  if (lock_.locked_ && token == lock_.token_) {
    allowed_ = true;
    return;
  }
  if (lock_.locked_ && waitMs >= 0) {
    lock_.freed_.wait_for(guard, std::chrono::milliseconds(waitMs),
                          [this] { return !lock_.locked_; });
  }
  took_ = allowed_ = lock_.AcquireLocked(nullptr, &key_);
}

CLinkLock::Use::~Use() {
  if (took_) lock_.Release(key_);
}

}  // namespace devlink
