#include "platform/posix/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/posix/argv.h"

extern char** environ;

namespace platform {
namespace {

// Waits until the stream can take (POLLOUT) or give (POLLIN) bytes, or the deadline passes.
bool WaitUntil(int fd, short events, uint64_t deadlineMs) {
  for (;;) {
    const uint64_t now = MonotonicMs();
    if (now >= deadlineMs) return false;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(deadlineMs - now));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

}  // namespace

bool HelperProcess::Start(const std::string& program, const std::vector<std::string>& args,
                          int* errorCode) {
  Stop();
  int ends[2];
  // A socket rather than pipes: a send to a helper that has died fails with EPIPE instead of
  // raising SIGPIPE in this program.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    if (errorCode) *errorCode = errno;
    return false;
  }
  std::vector<char*> argv = ArgvOf(program, args);

  // posix_spawn does not copy this process (unlike fork, which would copy a threaded program
  // together with locks other threads hold), and it reports a program that cannot run.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t pid = -1;
  const int err = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (err != 0) {
    ::close(ends[0]);
    if (errorCode) *errorCode = err;
    return false;
  }
  ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  stream_ = ends[0];
  if (errorCode) *errorCode = 0;
  return true;
}

bool HelperProcess::Send(const void* data, size_t size, uint64_t deadlineMs) {
  const int fd = stream_;
  if (fd < 0) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n > 0) {
      bytes += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitUntil(fd, POLLOUT, deadlineMs)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool HelperProcess::Receive(void* data, size_t size, uint64_t deadlineMs) {
  const int fd = stream_;
  if (fd < 0) return false;
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::recv(fd, bytes, size, 0);
    if (n > 0) {
      bytes += n;
      size -= static_cast<size_t>(n);
    } else if (n == 0) {
      return false;  // the helper closed its end: it has ended or died
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitUntil(fd, POLLIN, deadlineMs)) return false;
    } else {
      return false;
    }
  }
  return true;
}

void HelperProcess::Stop() {
  if (stream_ >= 0) ::close(stream_);
  stream_ = -1;
  if (pid_ <= 0) return;
  const pid_t pid = pid_;
  pid_ = -1;
  // Killed whatever it is doing: an idle helper holds nothing that needs a clean ending, and
  // one still at work (stuck, or on an answer that came too late) is of no further use.
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace platform
