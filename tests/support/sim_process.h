#pragma once

// Starts scanner-sim for a test or a benchmark and stops it again.
//
//   testsupport::SimProcess sim;
//   ASSERT_TRUE(sim.Start({"--link", dir + "/com3", "--record", recordFile}));
//   ... open sim.DevicePath() (or COM3 through VELCON_COM_DIR) and talk to it ...
//   sim.Command("scan CODE128 12345");   // control line on its standard input; "ok" or "error ..."
//
// The program comes from $VELCON_BIN_DIR (the tests' setting), else from the running program's
// own folder (the benchmarks sit beside it). It always runs with --exit-on-stdin-eof, so it also
// ends when the test process dies. The destructor stops it (SIGTERM, then SIGKILL if needed).

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class SimProcess {
 public:
  SimProcess() = default;
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  ~SimProcess() { Stop(); }

  static std::string BinaryPath();

  // The next starts run the simulator under this program and its arguments (a full path first),
  // such as setpriv to run it as another user.
  void RunUnder(std::vector<std::string> wrapper) { wrapper_ = std::move(wrapper); }

  // Starts the simulator and waits up to timeoutMs for the path it serves (pty, socket or TCP
  // address) on its first output line; it prints that line once the path is in place. False when it
  // could not start or exited (a usage error, say) before printing it.
  bool Start(const std::vector<std::string>& args, int timeoutMs = 10000);
  // A simulator on a pseudo-terminal linked as dir/com<port>, with extra arguments.
  bool StartOnPort(const std::filesystem::path& dir, int port,
                   const std::vector<std::string>& extra = {});

  // The pty's slave device (or the socket path or TCP address with --xpipe). After a hang-up that
  // had to replace the pty, the newest path is known once a Command has read past it.
  const std::string& DevicePath() const { return devicePath_; }
  bool Running() const { return pid_ > 0; }
  int Pid() const { return pid_; }

  // Sends one control line and returns the answer: "ok", "error ...", or for "dump-state" the
  // state lines followed by "ok". Empty when no answer came within timeoutMs.
  std::string Command(const std::string& line, int timeoutMs = 3000);

  // Stops the simulator: SIGTERM, up to 3 s to end cleanly, then SIGKILL. Returns its exit code
  // (-1 when it had to be killed or was not running).
  int Stop();
  // Closes the simulator's standard input and waits for it to end by itself; its exit code, or
  // -1 when it did not end within timeoutMs (it is then killed).
  int CloseStdinAndWait(int timeoutMs = 3000);
  // Waits up to timeoutMs for the simulator to end by itself (a fault that ends it, say); true
  // when it has ended. Also a bounded pause between tries that ends early if the simulator dies.
  bool WaitEnded(int timeoutMs);

 private:
  static constexpr int kStillRunning = -1000;

  int Reap(int timeoutMs);
  bool ReadLine(std::string* line, int timeoutMs);

  int pid_ = -1;
  int toSim_ = -1;
  int fromSim_ = -1;
  int exitCode_ = kStillRunning;
  std::string devicePath_;
  std::string buffer_;
  std::vector<std::string> wrapper_;
};

}  // namespace testsupport
