#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "link/device_link.h"

namespace discoverytest {

using devlink::SerialSettings;
using devlink::WaitResult;

// The devices behind the fake ports, shared by every worker's private link.
struct FakePorts {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<int, std::function<bool(const SerialSettings&)>> devices;  // port -> answers at
  std::set<int> held;                                                 // ports that never open
  bool slowSilence = false;  // a silent port keeps the handshake waiting its whole time-out
  std::vector<SerialSettings> opens;
  int active = 0;
  int maxActive = 0;

  bool WaitUntil(const std::function<bool()>& condition, int ms) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(ms), condition);
  }
};

// A link whose channel is a fake device: '?' is answered by '!' when the device answers at the
// settings the link was opened with.
class FakeLink : public devlink::CDeviceLink {
 public:
  explicit FakeLink(FakePorts& ports) : ports_(ports) {}
  ~FakeLink() override { Close(); }

  int Open() override {
    const SerialSettings s = GetSettings();
    std::lock_guard lock(ports_.mutex);
    ports_.opens.push_back(s);
    ports_.changed.notify_all();
    if (ports_.held.count(s.port)) return 0;
    auto device = ports_.devices.find(s.port);
    answers_ = device != ports_.devices.end() && device->second(s);
    open_ = true;
    ports_.maxActive = std::max(ports_.maxActive, ++ports_.active);
    return 1;
  }
  int Close() override {
    if (open_) {
      std::lock_guard lock(ports_.mutex);
      --ports_.active;
      open_ = false;
    }
    return 1;
  }
  bool IsOpen() const override { return open_; }
  int Write(const uint8_t* bytes, int count) override {
    if (!open_) return 0;
    if (count == 1 && bytes[0] == '?' && answers_) pending_ = true;
    return count;
  }
  int Read(uint8_t* buffer, int max) override {
    if (!pending_ || max < 1) return 0;
    buffer[0] = '!';
    pending_ = false;
    return 1;
  }
  WaitResult WaitReadable(int ms) override {
    if (pending_) return WaitResult::kReady;
    if (!ports_.slowSilence) return WaitResult::kGone;
    std::unique_lock lock(quietMutex_);
    quiet_.wait_for(lock, std::chrono::milliseconds(ms));
    return WaitResult::kTimeout;
  }
  void FlushInput() override {}

 private:
  FakePorts& ports_;
  bool open_ = false;
  bool answers_ = false;
  bool pending_ = false;
  std::mutex quietMutex_;
  std::condition_variable quiet_;
};

}  // namespace discoverytest
