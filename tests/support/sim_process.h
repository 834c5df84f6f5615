#pragma once

// Starts scanner-sim for a test and stops it again.
//
//   testsupport::SimProcess sim;
//   ASSERT_TRUE(sim.Start({"--link", dir + "/com3", "--record", recordFile}));
//   ... open sim.DevicePath() (or COM3 through VELCON_COM_DIR) and talk to it ...
//   sim.Command("scan CODE128 12345");   // control line on its standard input; "ok" or "error ..."
//
// The program comes from $VELCON_BIN_DIR. It always runs with --exit-on-stdin-eof, so it also
// ends when the test process dies. The destructor stops it (SIGTERM, then SIGKILL if needed).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

class SimProcess {
 public:
  SimProcess() = default;
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  ~SimProcess() { Stop(); }

  static std::string BinaryPath() {
    const char* dir = std::getenv("VELCON_BIN_DIR");
    return std::string(dir && *dir ? dir : ".") + "/scanner-sim";
  }

  // The next starts run the simulator under this program and its arguments (a full path first),
  // such as setpriv to run it as another user.
  void RunUnder(std::vector<std::string> wrapper) { wrapper_ = std::move(wrapper); }

  // Starts the simulator and waits up to timeoutMs for the device path on its first output line.
  // False when it could not start or exited (a usage error, say) before printing it.
  bool Start(const std::vector<std::string>& args, int timeoutMs = 5000) {
    Stop();
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return false;
    }
    std::vector<std::string> all = wrapper_;
    all.insert(all.end(), {BinaryPath(), "--exit-on-stdin-eof"});
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toSim_ = in[1];
    fromSim_ = out[0];
    if (pid_ < 0) {
      Stop();
      return false;
    }
    std::string line;
    // A device path, or with a TCP data pipe its address (127.0.0.1:PORT).
    if (!ReadLine(&line, timeoutMs) || line.empty() ||
        (line[0] != '/' && !std::isdigit(static_cast<unsigned char>(line[0])))) {
      Stop();
      return false;
    }
    devicePath_ = line;
    return true;
  }

  // The pty's slave device (or the socket path or TCP address with --xpipe). After a hang-up that
  // had to replace the pty, the newest path is known once a Command has read past it.
  const std::string& DevicePath() const { return devicePath_; }
  bool Running() const { return pid_ > 0; }
  int Pid() const { return pid_; }

  // Sends one control line and returns the answer: "ok", "error ...", or for "dump-state" the
  // state lines followed by "ok". Empty when no answer came within timeoutMs.
  std::string Command(const std::string& line, int timeoutMs = 3000) {
    if (toSim_ < 0) return {};
    const std::string text = line + "\n";
    if (::write(toSim_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    std::string answer, reply;
    while (ReadLine(&reply, timeoutMs)) {
      if (!reply.empty() && reply[0] == '/') {
        devicePath_ = reply;
        continue;
      }
      answer += reply;
      if (reply.rfind("ok", 0) == 0 || reply.rfind("error", 0) == 0) return answer;
      answer += "\n";
    }
    return {};
  }

  // Stops the simulator: SIGTERM, up to 3 s to end cleanly, then SIGKILL. Returns its exit code
  // (-1 when it had to be killed or was not running).
  int Stop() {
    int code = -1;
    if (toSim_ >= 0) ::close(toSim_);
    toSim_ = -1;
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      code = Reap(3000);
      if (code == kStillRunning) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        code = -1;
      }
    }
    pid_ = -1;
    if (fromSim_ >= 0) ::close(fromSim_);
    fromSim_ = -1;
    buffer_.clear();
    return code;
  }

  // Closes the simulator's standard input and waits for it to end by itself; its exit code, or
  // -1 when it did not end within timeoutMs (it is then killed).
  int CloseStdinAndWait(int timeoutMs = 3000) {
    if (toSim_ >= 0) ::close(toSim_);
    toSim_ = -1;
    if (pid_ <= 0) return -1;
    int code = Reap(timeoutMs);
    if (code == kStillRunning) {
      Stop();
      return -1;
    }
    pid_ = -1;
    return code;
  }

 private:
  static constexpr int kStillRunning = -1000;

  static long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  // Waits for the child to end, blocking in poll on a pidfd-free basis: the output pipe reaches
  // end-of-file when the child exits.
  int Reap(int timeoutMs) {
    const long long deadline = NowMs() + timeoutMs;
    for (;;) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      const long long left = deadline - NowMs();
      if (left <= 0) return kStillRunning;
      if (fromSim_ >= 0) {
        pollfd p{fromSim_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left < 50 ? left : 50)) > 0) {
          char buf[256];
          if (::read(fromSim_, buf, sizeof buf) <= 0) {
            ::close(fromSim_);
            fromSim_ = -1;
          }
        }
      } else {
        // Output already closed: the exit is a matter of moments; look again shortly.
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 10);
      }
    }
  }

  bool ReadLine(std::string* line, int timeoutMs) {
    const long long deadline = NowMs() + timeoutMs;
    for (;;) {
      const auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        *line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      const long long left = deadline - NowMs();
      if (fromSim_ < 0 || left <= 0) return false;
      pollfd p{fromSim_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fromSim_, buf, sizeof buf);
      if (n <= 0) return false;
      buffer_.append(buf, static_cast<size_t>(n));
    }
  }

  int pid_ = -1;
  int toSim_ = -1;
  int fromSim_ = -1;
  std::string devicePath_;
  std::string buffer_;
  std::vector<std::string> wrapper_;
};

}  // namespace testsupport
