/*
 * Manages one scanner-sim child connected by two pipes: control lines go to its standard input,
 * and line-based replies come back on its standard output. Start forks and execs the program,
 * optionally under a wrapper, then waits for the first line naming the device path. Command sends
 * a line and gathers replies up to ok or error. Output read by Reap or ReadLine is kept in
 * buffer_, so nothing read is lost between calls. Stop, CloseStdinAndWait and WaitEnded all wait
 * for the child through Reap.
 */
#include "support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/paths.h"

namespace testsupport {

std::string SimProcess::BinaryPath() {
  const char* dir = std::getenv("VELCON_BIN_DIR");
  return (dir && *dir ? std::string(dir) : platform::ExecutableDir()) + "/scanner-sim";
}

bool SimProcess::Start(const std::vector<std::string>& args, int timeoutMs) {
  // A second Start first ends any simulator already running, so one object never owns two
  // children.
  Stop();
  int in[2], out[2];
  // O_CLOEXEC keeps these pipe ends out of the exec'd program; dup2 in the child makes copies
  // without the flag, so only standard input and output survive execv.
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
  exitCode_ = kStillRunning;
  // After a failed fork, Stop still closes the pipe ends, and since pid_ is -1 no signal is sent
  // and it returns -1.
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

bool SimProcess::StartOnPort(const std::filesystem::path& dir, int port,
                             const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--link", (dir / ("com" + std::to_string(port))).string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return Start(args);
}

std::string SimProcess::Command(const std::string& line, int timeoutMs) {
  if (toSim_ < 0) return {};
  const std::string text = line + "\n";
  if (::write(toSim_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
  std::string answer, reply;
  while (ReadLine(&reply, timeoutMs)) {
    // A line starting with '/' announces a new device path after a hang-up; it updates DevicePath
    // and is not part of the answer.
    if (!reply.empty() && reply[0] == '/') {
      devicePath_ = reply;
      continue;
    }
    answer += reply;
    // Lines are joined with newlines, so dump-state returns its state lines and the final ok as
    // one string with no trailing newline.
    if (reply.rfind("ok", 0) == 0 || reply.rfind("error", 0) == 0) return answer;
    answer += "\n";
  }
  return {};
}

int SimProcess::Stop() {
  int code = -1;
  if (toSim_ >= 0) ::close(toSim_);
  toSim_ = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    code = Reap(3000);
    // If the child has not exited within 3 s of SIGTERM, it is killed and waited for without a
    // time limit, and the result is -1.
    if (code == kStillRunning) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      code = -1;
    }
  } else if (exitCode_ != kStillRunning) {
    code = exitCode_;  // it had ended by itself (WaitEnded)
  }
  pid_ = -1;
  exitCode_ = kStillRunning;
  if (fromSim_ >= 0) ::close(fromSim_);
  fromSim_ = -1;
  buffer_.clear();
  return code;
}

int SimProcess::CloseStdinAndWait(int timeoutMs) {
  if (toSim_ >= 0) ::close(toSim_);
  toSim_ = -1;
  if (pid_ <= 0) return -1;
  const int code = Reap(timeoutMs);
  if (code == kStillRunning) {
    Stop();
    return -1;
  }
  // exitCode_ stays kStillRunning here, so a later Stop returns -1, unlike after WaitEnded.
  pid_ = -1;
  return code;
}

bool SimProcess::WaitEnded(int timeoutMs) {
  if (pid_ <= 0) return true;
  const int code = Reap(timeoutMs);
  if (code == kStillRunning) return false;
  pid_ = -1;
  // Stored so that Stop can still return the code of a simulator that ended by itself.
  exitCode_ = code;
  return true;
}

// Waits for the child to end. While its output is open, the wait blocks in poll on that pipe,
// which reaches end-of-file when the child exits.
int SimProcess::Reap(int timeoutMs) {
  const uint64_t deadline = platform::MonotonicMs() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    // Death by a signal is reported as 128 plus the signal number; SIGTERM (15) gives 143.
    if (r == pid_) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const uint64_t now = platform::MonotonicMs();
    if (now >= deadline) return kStillRunning;
    const uint64_t left = deadline - now;
    if (fromSim_ >= 0) {
      pollfd p{fromSim_, POLLIN, 0};
      // Polls in slices of at most 50 ms, so waitpid is checked again whether output keeps
      // arriving or stays silent.
      if (::poll(&p, 1, static_cast<int>(left < 50 ? left : 50)) > 0) {
        char buf[256];
        const ssize_t n = ::read(fromSim_, buf, sizeof buf);
        if (n <= 0) {
          ::close(fromSim_);
          fromSim_ = -1;
        } else {
          buffer_.append(buf, static_cast<size_t>(n));  // kept for a later Command
        }
      }
    } else {
      // Output already closed: the exit is a matter of moments; look again shortly.
      platform::SleepMs(left < 10 ? static_cast<int>(left) : 10);
    }
  }
}

bool SimProcess::ReadLine(std::string* line, int timeoutMs) {
  const uint64_t deadline = platform::MonotonicMs() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    const auto nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      *line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return true;
    }
    const uint64_t now = platform::MonotonicMs();
    if (fromSim_ < 0 || now >= deadline) return false;
    pollfd p{fromSim_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(deadline - now)) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(fromSim_, buf, sizeof buf);
    if (n <= 0) return false;
    buffer_.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace testsupport
