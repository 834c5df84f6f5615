#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"

// One scanner-sim for a test: started from VELCON_BIN_DIR, ready once the path it serves
// (its com<N> link or its socket) exists, stopped when the object goes.
class SimProcess {
 public:
  static constexpr int kStartLimitMs = 10000;

  SimProcess() = default;
  ~SimProcess() { Stop(); }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  static std::string Program() {
    const char* bin = std::getenv("VELCON_BIN_DIR");
    return std::string(bin ? bin : ".") + "/scanner-sim";
  }

  // readyPath: the --link or --xpipe path given in args.
  bool Start(const std::vector<std::string>& args, const std::filesystem::path& readyPath) {
    int error = 0;
    if (!process_.Start(Program(), args, &error)) return false;
    const uint64_t until = platform::MonotonicMs() + kStartLimitMs;
    std::error_code ec;
    while (!std::filesystem::exists(readyPath, ec)) {
      if (!process_.Running() || platform::MonotonicMs() > until) return false;
      process_.Wait(10);  // ends early if the simulator fails to start
    }
    return true;
  }
  // A simulator on a pseudo-terminal linked as dir/com<port>.
  bool StartOnPort(const std::filesystem::path& dir, int port,
                   std::vector<std::string> extra = {}) {
    const auto link = dir / ("com" + std::to_string(port));
    std::vector<std::string> args = {"--link", link.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Start(args, link);
  }
  // Waits up to ms for the simulator to end (true when it has): a bounded pause between tries
  // that ends early if the simulator dies.
  bool WaitEnded(int ms) { return process_.Wait(ms); }
  void Stop() {
    if (process_.Running()) {
      process_.Kill();
      process_.Wait(5000);
    }
  }

 private:
  platform::ChildProcess process_;
};

// A private VELCON_COM_DIR (and XPIPE_SOCKET beside it) for one test, with a private
// XDG_STATE_HOME inside, so that what the programs remember (the settings each port answered
// at, backups) stays with the test.
class PrivateComDir {
 public:
  PrivateComDir() {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("velcon-it-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dir_);
    ::setenv("VELCON_COM_DIR", dir_.c_str(), 1);
    ::setenv("XPIPE_SOCKET", SocketPath().c_str(), 1);
    const char* state = std::getenv("XDG_STATE_HOME");
    hadState_ = state != nullptr;
    if (hadState_) previousState_ = state;
    ::setenv("XDG_STATE_HOME", StateDir().c_str(), 1);
  }
  ~PrivateComDir() {
    ::unsetenv("VELCON_COM_DIR");
    ::unsetenv("XPIPE_SOCKET");
    if (hadState_) {
      ::setenv("XDG_STATE_HOME", previousState_.c_str(), 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& Path() const { return dir_; }
  std::string SocketPath() const { return (dir_ / "xpipe.sock").string(); }
  std::filesystem::path StateDir() const { return dir_ / "state"; }

 private:
  std::filesystem::path dir_;
  bool hadState_ = false;
  std::string previousState_;
};
