/*
 * Implements the fair link lock. Each take goes through TakeLocked, which advances the token and
 * key counters. AcquireWait and Use hand turns over through a FIFO of tickets and a condition
 * variable that Release signals. Use either lets the owner through or takes a free lock and frees
 * it on destruction. Hold keeps the lock for a whole job.
 */
#include "link/link_lock.h"

#include <algorithm>
#include <chrono>

namespace devlink {

bool CLinkLock::TakeLocked(uint32_t* token, uint32_t* key) {
  // Token 0 is kNoToken, so wrapping from 0xFFFFFFFF jumps to 1.
  if (++token_ == 0) token_ = 1;
  // The key skips 0 and 1: 0xFFFFFFFF steps to 0, which becomes 2.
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
  // A free lock is still refused while anyone is queued, so an immediate try can never jump ahead
  // of a waiter.
  if (locked_ || !waiting_.empty()) return false;
  return TakeLocked(token, key);
}

bool CLinkLock::WaitTurnLocked(std::unique_lock<std::mutex>& guard, int ms, uint32_t* token,
                               uint32_t* key) {
  if (!locked_ && waiting_.empty()) return TakeLocked(token, key);
  const uint64_t ticket = nextTicket_++;
  waiting_.push_back(ticket);
  // A negative ms counts as 0. A waiter proceeds only when the lock is free and its ticket is at
  // the head of the queue.
  const bool turn = freed_.wait_for(guard, std::chrono::milliseconds(ms < 0 ? 0 : ms),
                                    [&] { return !locked_ && waiting_.front() == ticket; });
  if (turn) {
    waiting_.pop_front();
    return TakeLocked(token, key);
  }
  // A waiter that timed out removes its ticket wherever it sits in the queue.
  waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
  // The next in line may be free to go now that this one left the head of the queue.
  freed_.notify_all();
  return false;
}

bool CLinkLock::AcquireWait(int ms, uint32_t* token, uint32_t* key) {
  std::unique_lock<std::mutex> guard(mutex_);
  return WaitTurnLocked(guard, ms, token, key);
}

bool CLinkLock::Release(uint32_t key) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Releasing a free lock succeeds whatever key is given.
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

size_t CLinkLock::Waiters() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return waiting_.size();
}

CLinkLock::Use::Use(CLinkLock& lock, uint32_t token, int waitMs) : lock_(lock) {
  std::unique_lock<std::mutex> guard(lock_.mutex_);
  // The current owner passes without taking anything, so destruction releases nothing.
  if (lock_.locked_ && token == lock_.token_) {
    allowed_ = true;
    return;
  }
  // took_ is set only when this Use took the lock itself, so the destructor frees only its own
  // take. With a negative waitMs, a held lock or a non-empty queue leaves the operation refused.
  if (waitMs >= 0) {
    took_ = allowed_ = lock_.WaitTurnLocked(guard, waitMs, nullptr, &key_);
  } else if (!lock_.locked_ && lock_.waiting_.empty()) {
    took_ = allowed_ = lock_.TakeLocked(nullptr, &key_);
  }
}

CLinkLock::Use::~Use() {
  if (took_) lock_.Release(key_);
}

CLinkLock::Hold::Hold(CLinkLock& lock, int waitMs) : lock_(lock) {
  held_ = lock_.AcquireWait(waitMs, &token_, &key_);
}

CLinkLock::Hold::~Hold() {
  if (held_) lock_.Release(key_);
}

}  // namespace devlink
