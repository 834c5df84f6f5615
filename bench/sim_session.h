#pragma once

// scanner-sim on COM3 of a private VELCON_COM_DIR and a device session on it, for the benchmarks
// of the tool pages' logic.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "link/device_session.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "support/sim_process.h"

namespace toolbench {

class BenchSim {
 public:
  ~BenchSim() { Stop(); }

  // Starts the simulator with extra arguments and opens COM3 at baud; false with a message.
  bool Start(const std::vector<std::string>& extra, int baud) {
    Stop();
    const std::filesystem::path dir = platform::PrivateTempDir();
    ::setenv("VELCON_COM_DIR", dir.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove(dir / "com3", ec);
    if (!sim_.StartOnPort(dir, 3, extra)) {
      std::fprintf(stderr, "cannot start %s\n", testsupport::SimProcess::BinaryPath().c_str());
      return false;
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
    sim_.Stop();
  }

  devlink::CDeviceSession& Session() { return session_; }

 private:
  testsupport::SimProcess sim_;
  devlink::CDeviceSession session_;
};

}  // namespace toolbench
