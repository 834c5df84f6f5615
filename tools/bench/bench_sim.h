#pragma once

// scanner-sim on COM3 of a private VELCON_COM_DIR and a device session on it, for the tool
// benchmarks.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "link/device_session.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace toolbench {

class BenchSim {
 public:
  ~BenchSim() { Stop(); }

  // Starts the simulator with extra arguments and opens COM3 at baud; false with a message.
  bool Start(const std::vector<std::string>& extra, int baud) {
    Stop();
    const std::filesystem::path dir = platform::PrivateTempDir();
    ::setenv("VELCON_COM_DIR", dir.c_str(), 1);
    const std::filesystem::path link = dir / "com3";
    std::error_code ec;
    std::filesystem::remove(link, ec);
    std::vector<std::string> args = {"--link", link.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string program = platform::ExecutableDir() + "/scanner-sim";
    int error = 0;
    if (!process_.Start(program, args, &error)) {
      std::fprintf(stderr, "cannot start %s (error %d)\n", program.c_str(), error);
      return false;
    }
    const uint64_t until = platform::MonotonicMs() + 10000;
    while (!std::filesystem::exists(link, ec)) {
      // The simulator's start-up has no event to wait on; look again shortly.
      if (!process_.Running() || platform::MonotonicMs() > until) return false;
      process_.Wait(10);
    }
    devlink::SerialSettings settings;
    settings.port = 3;
    settings.baud = baud;
    if (session_.Open(settings) != 1 || session_.Transport().Handshake(0) != 1) {
      std::fprintf(stderr, "the simulator does not answer on COM3\n");
      return false;
    }
    return true;
  }

  void Stop() {
    session_.Close();
    if (process_.Running()) {
      process_.Kill();
      process_.Wait(5000);
    }
  }

  devlink::CDeviceSession& Session() { return session_; }

 private:
  platform::ChildProcess process_;
  devlink::CDeviceSession session_;
};

}  // namespace toolbench
