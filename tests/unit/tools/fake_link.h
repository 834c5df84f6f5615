/*
 * Provides test doubles for code that talks to a device link from its own thread. WaitUntil polls
 * a condition until it holds or a deadline passes. FakeLink implements CDeviceLink over in-memory
 * buffers: bytes the test feeds are queued for Read and WaitReadable. Every Write is recorded for
 * Written and then handed to the responder, if one is set, so it can feed a reply. One mutex
 * guards the queue, the record and the responder, and a condition variable wakes WaitReadable when
 * Feed adds bytes.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "link/device_link.h"

namespace tools::testing {

// Polls a condition the code under test sets from another thread, up to a time limit.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is checked before the deadline, so one that already holds returns true even with
  // a timeout of 0.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // A one-millisecond sleep keeps the poll from spinning while the other thread works.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A device link without a device: the test feeds what the device "sends" and sees what was
// written. A responder, when set, answers each write as a device would.
class FakeLink : public devlink::CDeviceLink {
 public:
  using Responder = std::function<void(FakeLink&, const std::vector<uint8_t>&)>;

  bool IsOpen() const override { return open_; }
  void SetOpen(bool open) { open_ = open; }
  void SetResponder(Responder responder) {
    std::lock_guard<std::mutex> lock(mutex_);
    responder_ = std::move(responder);
  }

  void Feed(const std::vector<uint8_t>& bytes) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
    }
    // Notifying after the lock is released lets the woken waiter take the mutex at once.
    arrived_.notify_all();
  }
  void Feed(const std::string& text) { Feed(std::vector<uint8_t>(text.begin(), text.end())); }

  std::vector<uint8_t> Written() {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
  }
  size_t Pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return incoming_.size();
  }

  int Read(uint8_t* buffer, int max) override {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    // Never blocks: it returns 0 when nothing is queued and leaves bytes beyond max for the next
    // Read.
    while (n < max && !incoming_.empty()) {
      buffer[n++] = incoming_.front();
      incoming_.pop_front();
    }
    return n;
  }
  int Write(const uint8_t* buffer, int count) override {
    Responder responder;
    std::vector<uint8_t> chunk(buffer, buffer + count);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      written_.insert(written_.end(), chunk.begin(), chunk.end());
      // The responder is copied under the lock and called after release, because it may call Feed,
      // which takes the same non-recursive mutex.
      responder = responder_;
    }
    if (responder) responder(*this, chunk);
    return count;
  }
  devlink::WaitResult WaitReadable(int timeoutMs) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers bytes queued before the wait began as well as spurious wakeups.
    const bool ready = arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [this] { return !incoming_.empty(); });
    return ready ? devlink::WaitResult::kReady : devlink::WaitResult::kTimeout;
  }
  // Only queued input is dropped; the record of written bytes stays.
  void FlushInput() override {
    std::lock_guard<std::mutex> lock(mutex_);
    incoming_.clear();
  }

 private:
  // Starts open, so a link works without a SetOpen call.
  bool open_ = true;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<uint8_t> incoming_;
  std::vector<uint8_t> written_;
  Responder responder_;
};

}  // namespace tools::testing
