#pragma once

// A device link whose device is a function: every write is handed to the script, whose reply is
// queued for reading. Lets the save and read jobs run without a port.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/device_link.h"

namespace params_test {

class FakeLink : public devlink::CDeviceLink {
 public:
  using Script = std::function<std::string(const std::string& written)>;
  explicit FakeLink(Script script) : script_(std::move(script)) {}

  int Open() override { return open_ = true; }
  int Close() override {
    open_ = false;
    return 1;
  }
  bool IsOpen() const override { return open_; }
  int Read(uint8_t* buffer, int max) override {
    int n = 0;
    while (n < max && !pending_.empty()) {
      buffer[n++] = pending_.front();
      pending_.pop_front();
    }
    return n;
  }
  int Write(const uint8_t* buffer, int count) override {
    if (!open_) return 0;
    std::string text(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    writes.push_back(text);
    for (char c : script_(text)) pending_.push_back(static_cast<uint8_t>(c));
    return count;
  }
  // Nothing else will arrive: a silent device is "timed out" at once, keeping the tests fast.
  devlink::WaitResult WaitReadable(int) override {
    if (!open_) return devlink::WaitResult::kGone;
    return pending_.empty() ? devlink::WaitResult::kGone : devlink::WaitResult::kReady;
  }
  void FlushInput() override {}

  std::vector<std::string> writes;

 private:
  Script script_;
  std::deque<uint8_t> pending_;
  bool open_ = true;
};

}  // namespace params_test
