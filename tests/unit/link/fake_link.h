/*
 * Stands in for a device link in tests. Bytes given to Feed, or due from a Schedule, queue in an
 * input deque that Read empties without blocking, while every Write is recorded and may trigger a
 * reaction that feeds an answer. WaitReadable records each timeout it is given, delivers a
 * scheduled chunk when it falls due within that timeout, and otherwise blocks on a condition
 * variable until input arrives, HangUp is called, or time runs out. One mutex guards all queued
 * and recorded state, so the test thread and the code under test can use the link at the same
 * time.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "link/device_link.h"

// A link whose device is played by the test: bytes fed in become readable, written bytes are
// kept, and an optional reaction answers each write. Waiting blocks on a condition variable, as
// the real channels block in the operating system.
class FakeLink : public devlink::CDeviceLink {
 public:
  using Reaction = std::function<void(FakeLink&, const std::vector<uint8_t>& written)>;

  bool IsOpen() const override { return open_; }
  int Open() override {
    open_ = true;
    return 1;
  }
  int Close() override {
    open_ = false;
    return 1;
  }

  // Never blocks. It returns only what is already queued, 0 when nothing is, and counts every call
  // for ReadCalls.
  int Read(uint8_t* buffer, int max) override {
    std::lock_guard<std::mutex> guard(mutex_);
    ++reads_;
    int n = 0;
    while (n < max && !input_.empty()) {
      buffer[n++] = input_.front();
      input_.pop_front();
    }
    return n;
  }

  // The write is recorded before the short-write check, so even a write reported short shows up in
  // Writes().
  int Write(const uint8_t* buffer, int count) override {
    std::vector<uint8_t> chunk(buffer, buffer + count);
    {
      std::lock_guard<std::mutex> guard(mutex_);
      writes_.push_back(chunk);
    }
    // A short write reports one byte fewer and skips the reaction, so no answer follows it.
    if (shortWrite_) return count - 1;
    // Called without the lock held, so a reaction can call Feed, which locks the same
    // non-recursive mutex.
    if (reaction_) reaction_(*this, chunk);
    return count;
  }

  devlink::WaitResult WaitReadable(int timeoutMs) override {
    std::unique_lock<std::mutex> guard(mutex_);
    waits_.push_back(timeoutMs);
    // A scheduled chunk is considered only while nothing is queued. Queued bytes are read first.
    if (!scheduled_.empty() && input_.empty()) {
      // The device's next chunk is due gapMs after the previous one.
      const auto due = lastDelivery_ + std::chrono::milliseconds(gapMs_);
      const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      // A chunk due after this timeout is not delivered now; the wait below then times out unless
      // Feed supplies bytes.
      if (due <= limit) {
        cv_.wait_until(guard, due, [this] { return gone_; });
        input_.insert(input_.end(), scheduled_.front().begin(), scheduled_.front().end());
        scheduled_.pop_front();
        lastDelivery_ = std::chrono::steady_clock::now();
        return devlink::WaitResult::kReady;
      }
    }
    if (!cv_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                      [this] { return !input_.empty() || gone_; })) {
      return devlink::WaitResult::kTimeout;
    }
    // A HangUp with no bytes left gives kGone. Bytes fed before the hang-up are still reported
    // ready first.
    return input_.empty() ? devlink::WaitResult::kGone : devlink::WaitResult::kReady;
  }

  // Clears only queued input. Scheduled chunks and recorded writes stay.
  void FlushInput() override {
    std::lock_guard<std::mutex> guard(mutex_);
    input_.clear();
  }

  void Feed(const std::vector<uint8_t>& bytes) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      input_.insert(input_.end(), bytes.begin(), bytes.end());
    }
    cv_.notify_all();
  }
  // Chunks the device sends later, one every gapMs (counted from now, then from the previous
  // chunk), delivered while the reader waits.
  void Schedule(std::vector<std::vector<uint8_t>> chunks, int gapMs) {
    std::lock_guard<std::mutex> guard(mutex_);
    scheduled_.assign(chunks.begin(), chunks.end());
    gapMs_ = gapMs;
    lastDelivery_ = std::chrono::steady_clock::now();
  }
  void HangUp() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      gone_ = true;
    }
    cv_.notify_all();
  }
  void SetOpen(bool open) { open_ = open; }
  void SetShortWrite(bool shortWrite) { shortWrite_ = shortWrite; }
  // The reaction runs on whichever thread calls Write.
  void OnWrite(Reaction reaction) { reaction_ = std::move(reaction); }

  std::vector<std::vector<uint8_t>> Writes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return writes_;
  }
  std::vector<uint8_t> AllWritten() const {
    std::vector<uint8_t> all;
    for (const auto& w : Writes()) all.insert(all.end(), w.begin(), w.end());
    return all;
  }
  // Timeouts passed to WaitReadable, in call order.
  std::vector<int> Waits() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return waits_;
  }
  size_t Pending() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return input_.size();
  }
  int ReadCalls() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return reads_;
  }

 private:
  // mutable so the const getters can lock it.
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<uint8_t> input_;
  std::vector<std::vector<uint8_t>> writes_;
  std::vector<int> waits_;
  std::deque<std::vector<uint8_t>> scheduled_;
  int gapMs_ = 0;
  std::chrono::steady_clock::time_point lastDelivery_;
  int reads_ = 0;
  bool open_ = true;
  bool gone_ = false;
  bool shortWrite_ = false;
  Reaction reaction_;
};

// Lets character and hex literals mix in one list, e.g. Bytes({0x7E, 'a'}). Each value keeps only
// its low eight bits.
inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}
