#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/posix/argv.h"
#include "platform/posix/wait.h"

namespace platform {

ChildProcess::~ChildProcess() {
  // A child still running is left to run; it is reaped by init when we exit.
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         int* errorCode) {
  // A pipe with close-on-exec tells the parent whether exec succeeded, and with which error.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    if (errorCode) *errorCode = errno;
    return false;
  }
  std::vector<char*> argv = ArgvOf(program, args);

  pid_t pid = ::fork();
  if (pid < 0) {
    if (errorCode) *errorCode = errno;
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (pid == 0) {
    ::close(report[0]);
    ::execv(program.c_str(), argv.data());
    int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  int err = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof err)) {
    ::waitpid(pid, nullptr, 0);
    if (errorCode) *errorCode = err;
    return false;
  }
  pid_ = pid;
  handle_ = pid;
  ended_ = false;
  exitCode_ = -1;
  if (errorCode) *errorCode = 0;
  return true;
}

bool ChildProcess::Wait(int timeoutMs) {
  if (pid_ <= 0 || ended_) return true;
  // A pidfd becomes readable when the child ends, so the wait blocks in the kernel.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  const uint64_t start = MonotonicMs();
  bool result = false;
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      ended_ = true;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      result = true;
      break;
    }
    if (r < 0 && errno != EINTR) {
      ended_ = true;
      result = true;
      break;
    }
    const uint64_t elapsed = MonotonicMs() - start;
    if (timeoutMs >= 0 && elapsed >= static_cast<uint64_t>(timeoutMs)) break;
    const int slice = timeoutMs < 0 ? 1000 : static_cast<int>(timeoutMs - elapsed);
    if (pidfd >= 0) {
      WaitForInput(pidfd, slice);
    } else {
      SleepMs(slice < 10 ? slice : 10);  // kernels without pidfd: short slices
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return result;
}

void ChildProcess::Kill() {
  if (Running()) ::kill(pid_, SIGTERM);
}

}  // namespace platform
