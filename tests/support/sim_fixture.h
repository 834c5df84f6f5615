#pragma once

// A scanner-sim on COM3 of a private VELCON_COM_DIR, recording what it receives, and sessions
// opened on it the way the program connects.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/device_session.h"
#include "link/io_log.h"
#include "platform/clock.h"
#include "support/sim_process.h"

namespace testsupport {

class SimFixture : public testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("velcon-params-it-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dir_);
    ::setenv("VELCON_COM_DIR", dir_.c_str(), 1);
    // Backups of the configuration go into the test's folder, not the user's.
    if (const char* state = std::getenv("XDG_STATE_HOME")) previousState_ = state;
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    log_ = std::make_unique<devlink::IOLog>((dir_ / "IO.Log").string());
  }
  void TearDown() override {
    sim_.Stop();
    ::unsetenv("VELCON_COM_DIR");
    if (previousState_.empty())
      ::unsetenv("XDG_STATE_HOME");
    else
      ::setenv("XDG_STATE_HOME", previousState_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  bool StartSim(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--link", (dir_ / "com3").string(), "--record", RecordPath()};
    args.insert(args.end(), extra.begin(), extra.end());
    return sim_.Start(args);
  }
  std::string RecordPath() const { return (dir_ / "record.txt").string(); }

  // A session on COM3 that passed the connection check, or nullptr.
  std::unique_ptr<devlink::CDeviceSession> Connect(int baud = 9600) {
    auto session = std::make_unique<devlink::CDeviceSession>();
    devlink::SerialSettings settings;
    settings.port = 3;
    settings.baud = baud;
    if (!session->Open(settings) || !session->CheckConnection(log_.get())) return nullptr;
    return session;
  }

  std::vector<std::string> Record() const {
    std::vector<std::string> lines;
    std::ifstream in(RecordPath());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The recorded messages that start with prefix, once `count` of them are there (or after
  // the time-out, whatever there is).
  std::vector<std::string> Recorded(const std::string& prefix, size_t count, int timeoutMs = 3000) {
    const uint64_t until = platform::MonotonicMs() + static_cast<uint64_t>(timeoutMs);
    for (;;) {
      std::vector<std::string> found;
      for (const std::string& line : Record())
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
      if (found.size() >= count || platform::MonotonicMs() > until) return found;
      platform::SleepMs(10);  // the simulator appends as it parses; look again
    }
  }

  std::filesystem::path dir_;
  std::string previousState_;
  testsupport::SimProcess sim_;
  std::unique_ptr<devlink::IOLog> log_;
};

}  // namespace testsupport
