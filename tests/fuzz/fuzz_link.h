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
  ScriptedLink(const uint8_t* data, size_t size) : input_(data, data + size) {}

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
  std::vector<uint8_t> written_;
};

}  // namespace fuzz
