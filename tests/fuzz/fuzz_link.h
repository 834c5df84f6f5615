#pragma once

// A device link whose device is the fuzzer: its bytes are what the device sends, all of them
// already on the way. Once they are used up the device has gone, so a reader's time-out ends at
// once instead of waiting in real time.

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
  int Read(uint8_t* buffer, int max) override {
    int n = 0;
    while (n < max && !input_.empty()) {
      buffer[n++] = input_.front();
      input_.pop_front();
    }
    return n;
  }
  int Write(const uint8_t* buffer, int count) override {
    written_.insert(written_.end(), buffer, buffer + count);
    if (!replies_.empty()) {
      input_.insert(input_.end(), replies_.front().begin(), replies_.front().end());
      replies_.pop_front();
    }
    return count;
  }
  devlink::WaitResult WaitReadable(int) override {
    return input_.empty() ? devlink::WaitResult::kGone : devlink::WaitResult::kReady;
  }
  // The device's bytes count as sent after the host's flush.
  void FlushInput() override {}

  size_t Pending() const { return input_.size(); }
  const std::vector<uint8_t>& Written() const { return written_; }

 private:
  std::deque<uint8_t> input_;
  std::deque<std::vector<uint8_t>> replies_;
  std::vector<uint8_t> written_;
};

}  // namespace fuzz
