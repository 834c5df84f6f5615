#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "link/device_session.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "support/sim_process.h"

namespace tools::testing {

// scanner-sim on COM3 of a private VELCON_COM_DIR, and a device session opened on it.
class SimLinkTest : public ::testing::Test {
 protected:
  static constexpr int kPort = 3;

  void SetUp() override {
    comDir_ = platform::PrivateTempDir();
    ::setenv("VELCON_COM_DIR", comDir_.c_str(), 1);
  }

  bool StartSim(std::vector<std::string> args) {
    args.insert(args.begin(), {"--link", comDir_ + "/com3"});
    return sim_.Start(args);
  }

  bool Open(int baud = 115200) {
    devlink::SerialSettings settings;
    settings.port = kPort;
    settings.baud = baud;
    // The handshake makes sure the device hears us before a test asks it to send by itself.
    return session_.Open(settings) == 1 && session_.Transport().Handshake(0) == 1;
  }

  std::string comDir_;
  testsupport::SimProcess sim_;
  devlink::CDeviceSession session_;
};

// Checks a condition every few milliseconds until it holds or the time limit passes.
template <typename Condition>
bool Eventually(Condition condition, int timeoutMs = 5000) {
  const uint64_t deadline = platform::MonotonicMs() + static_cast<uint64_t>(timeoutMs);
  while (!condition()) {
    if (platform::MonotonicMs() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tools::testing
