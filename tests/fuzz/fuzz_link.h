#pragma once

// A device link whose device is the fuzzer: its bytes are what the device sends, all of them
// already on the way. Once they are used up the device has gone, so a reader's time-out ends at
// once instead of waiting in real time.

#include <algorithm>
#include <deque>
#include <vector>

#include "link/device_link.h"

namespace fuzz {

class ScriptedLink : public devlink::CDeviceLink {
 public:
  ScriptedLink() = default;
  ScriptedLink(const uint8_t* data, size_t size) : input_(data, data + size) {}
  // Bytes the device sends once the host has written its next request, one reply per write.
  void QueueReply(std::vector<uint8_t> reply) { replies_.push_back(std::move(reply)); }

  int Open() override { return 1; }
  int Close() override { return 1; }
  bool IsOpen() const override { return true; }
  // In one copy: the harnesses move whole pictures through here, and a byte at a time (with the
  // fuzzer's instrumentation on every step) cost more than the code under test.
  int Read(uint8_t* buffer, int max) override {
    const size_t n = std::min(static_cast<size_t>(std::max(max, 0)), Pending());
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(read_), n, buffer);
    read_ += n;
    return static_cast<int>(n);
  }
  int Write(const uint8_t* buffer, int count) override {
    written_.insert(written_.end(), buffer, buffer + count);
    if (!replies_.empty()) {
      input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(read_));
      read_ = 0;
      input_.insert(input_.end(), replies_.front().begin(), replies_.front().end());
      replies_.pop_front();
    }
    return count;
  }
  devlink::WaitResult WaitReadable(int) override {
    return Pending() == 0 ? devlink::WaitResult::kGone : devlink::WaitResult::kReady;
  }
  // The device's bytes count as sent after the host's flush.
  void FlushInput() override {}

  size_t Pending() const { return input_.size() - read_; }
  const std::vector<uint8_t>& Written() const { return written_; }

 private:
  std::vector<uint8_t> input_;  // the bytes from read_ on are still to come
  size_t read_ = 0;
  std::deque<std::vector<uint8_t>> replies_;
  std::vector<uint8_t> written_;
};

}  // namespace fuzz
