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
#include "support/fake_link.h"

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

// A link on one of the fake ports: '?' is answered by '!' when the device answers at the
// settings the link was opened with. A silent port ends the wait at once unless slowSilence.
class FakePortLink : public testsupport::FakeLink {
 public:
  explicit FakePortLink(FakePorts& ports) : ports_(ports) {
    SetOpen(false);
    OnWrite([this](testsupport::FakeLink& link, const std::vector<uint8_t>& written) {
      if (written.size() == 1 && written[0] == '?' && answers_) link.FeedText("!");
    });
  }
  ~FakePortLink() override { Close(); }

  int Open() override {
    const SerialSettings s = GetSettings();
    std::lock_guard lock(ports_.mutex);
    ports_.opens.push_back(s);
    ports_.changed.notify_all();
    if (ports_.held.count(s.port)) return 0;
    auto device = ports_.devices.find(s.port);
    answers_ = device != ports_.devices.end() && device->second(s);
    SetSilenceEndsAtOnce(!ports_.slowSilence);
    SetOpen(true);
    ports_.maxActive = std::max(ports_.maxActive, ++ports_.active);
    return 1;
  }
  int Close() override {
    if (IsOpen()) {
      std::lock_guard lock(ports_.mutex);
      --ports_.active;
      SetOpen(false);
    }
    return 1;
  }

 private:
  FakePorts& ports_;
  bool answers_ = false;
};

}  // namespace discoverytest
