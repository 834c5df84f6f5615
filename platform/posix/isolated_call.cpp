#include "platform/isolated_call.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/posix/wait.h"

namespace platform {
namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reaps the copy; true when it ended by itself with exit code 0.
bool Reap(pid_t pid, bool kill) {
  if (kill) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return !kill && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

IsolatedResult RunIsolated(const std::function<std::string()>& work, int timeoutMs,
                           std::string* output) {
  output->clear();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return IsolatedResult::kFailed;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return IsolatedResult::kFailed;
  }
  if (pid == 0) {
    // The copy: only this thread lives on. It lets go of every descriptor but its pipe, so that
    // a port the program closes meanwhile is not held open (nor its lock kept) by the copy, and
    // leaves with _exit, so that no exit handler of the program (or of a sanitizer) runs twice.
    // Its faults end it by their default action: a crash handler the program has installed
    // would report the copy's death as a crash of the program (and write its crash files).
    for (int fault : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) ::signal(fault, SIG_DFL);
    const unsigned keep = static_cast<unsigned>(fds[1]);
    if (keep > 3) ::close_range(3, keep - 1, 0);
    ::close_range(keep + 1, ~0U, 0);
    const std::string text = work();
    ::_exit(WriteAll(fds[1], text.data(), text.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  const uint64_t deadline = MonotonicMs() + static_cast<uint64_t>(timeoutMs > 0 ? timeoutMs : 0);
  bool ended = false;
  char buffer[4096];
  while (!ended) {
    const uint64_t now = MonotonicMs();
    if (now >= deadline) break;
    if (!WaitForInput(fds[0], static_cast<int>(deadline - now))) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;  // the copy closed its end: it has finished or died
    } else {
      output->append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fds[0]);
  if (!ended) {
    Reap(pid, true);
    output->clear();
    return IsolatedResult::kTimedOut;
  }
  if (!Reap(pid, false)) {
    output->clear();
    return IsolatedResult::kFailed;
  }
  return IsolatedResult::kDone;
}

}  // namespace platform
