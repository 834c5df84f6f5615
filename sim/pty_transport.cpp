#include "sim/pty_transport.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/serial_baud_linux.h"

namespace sim {
namespace {

std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

bool PtyTransport::Start(std::string* error) {
  return Open(error) && PlaceLink(error);
}

bool PtyTransport::Open(std::string* error) {
  masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (masterFd_ < 0) {
    *error = SystemError("posix_openpt");
    return false;
  }
  char name[128];
  if (::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0 ||
      ::ptsname_r(masterFd_, name, sizeof name) != 0) {
    *error = SystemError("pseudo-terminal set-up");
    CloseAll();
    return false;
  }
  slavePath_ = name;
  ownSlaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (ownSlaveFd_ < 0) {
    *error = SystemError("open " + slavePath_);
    CloseAll();
    return false;
  }
  // Raw until a host sets the line up: no echo back into the device, no line editing.
  termios tio{};
  ::tcgetattr(ownSlaveFd_, &tio);
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, B9600);
  ::cfsetospeed(&tio, B9600);
  ::tcsetattr(ownSlaveFd_, TCSANOW, &tio);
  inotifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotifyFd_ >= 0 &&
      ::inotify_add_watch(inotifyFd_, name, IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
    ::close(inotifyFd_);
    inotifyFd_ = -1;
  }
  return true;
}

bool PtyTransport::PlaceLink(std::string* error) {
  if (linkPath_.empty()) return true;
  // Replace atomically, so a host never finds the name missing or pointing nowhere.
  const std::string temp = linkPath_ + ".new";
  ::unlink(temp.c_str());
  if (::symlink(slavePath_.c_str(), temp.c_str()) != 0 ||
      ::rename(temp.c_str(), linkPath_.c_str()) != 0) {
    *error = SystemError("cannot create link " + linkPath_);
    ::unlink(temp.c_str());
    return false;
  }
  linkPlaced_ = true;
  return true;
}

HostTransport::Event PtyTransport::OnEventReady() {
  alignas(inotify_event) char buf[4096];
  Event result = Event::kNone;
  bool sawClose = false;
  for (;;) {
    const ssize_t n = ::read(inotifyFd_, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t off = 0; off < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
      if (ev->mask & IN_OPEN) result = Event::kHostArrived;
      if (ev->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
        result = Event::kHostLeft;
        sawClose = true;
      }
      off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
    }
  }
  if (sawClose && ownSlaveFd_ >= 0) {
    // The host's exclusive-use flag stays on the terminal while we hold it open; clear it, or
    // the next host could not open the port.
    ::ioctl(ownSlaveFd_, TIOCNXCL);
  }
  return result;
}

HostTransport::Event PtyTransport::ReadInput(std::vector<uint8_t>* bytes) {
  uint8_t buf[4096];
  for (;;) {
    const ssize_t n = ::read(masterFd_, buf, sizeof buf);
    if (n > 0) {
      bytes->insert(bytes->end(), buf, buf + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN: all read. EIO only when no slave is open, which our own descriptor prevents.
    return Event::kNone;
  }
}

long PtyTransport::Write(const uint8_t* data, size_t count) {
  const ssize_t n = ::write(masterFd_, data, count);
  if (n >= 0) return n;
  if (errno == EAGAIN || errno == EINTR) return 0;
  return -1;
}

LineState PtyTransport::Line() const {
  LineState line;
  line.serial = true;
  termios tio{};
  if (masterFd_ >= 0 && ::tcgetattr(masterFd_, &tio) == 0) {
    line.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
  }
  // termios2 reports rates without a classic code (14400, 28800) as set by the host.
  line.baud = masterFd_ >= 0 ? platform::GetAnyBaud(masterFd_) : 0;
  return line;
}

void PtyTransport::OnTurn() {
  // The host's exclusive-use flag would outlive its close while we hold the terminal open, and
  // a host reopening at once could beat us to clearing it. So the flag is cleared all along:
  // the advisory lock every program of ours takes keeps a second opener out, and privileged
  // users pass the flag anyway.
  if (ownSlaveFd_ >= 0) ::ioctl(ownSlaveFd_, TIOCNXCL);
}

void PtyTransport::DiscardUnread() {
  if (ownSlaveFd_ >= 0) ::tcflush(ownSlaveFd_, TCIFLUSH);
}

size_t PtyTransport::UnreadByHost() const {
  int queued = 0;
  if (ownSlaveFd_ < 0 || ::ioctl(ownSlaveFd_, FIONREAD, &queued) != 0 || queued < 0) return 0;
  return static_cast<size_t>(queued);
}

void PtyTransport::HangUp() {
  // A virtual hang-up cuts every open descriptor of the terminal but keeps its name. It needs
  // privileges; without them the pty is replaced by a new one and the link moved over.
  if (ownSlaveFd_ >= 0 && ::ioctl(ownSlaveFd_, TIOCVHANGUP) == 0) {
    ::close(ownSlaveFd_);
    ownSlaveFd_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (ownSlaveFd_ >= 0) {
      termios tio{};
      ::tcgetattr(ownSlaveFd_, &tio);
      ::cfmakeraw(&tio);
      ::tcsetattr(ownSlaveFd_, TCSANOW, &tio);
    }
    // Our own reopen is not a host arriving.
    if (inotifyFd_ >= 0) OnEventReady();
    return;
  }
  CloseAll();
  std::string error;
  if (!Open(&error) || !PlaceLink(&error)) {
    std::fprintf(stderr, "scanner-sim: cannot reopen the pseudo-terminal: %s\n", error.c_str());
    return;
  }
  std::printf("%s\n", slavePath_.c_str());
  std::fflush(stdout);
}

void PtyTransport::CloseAll() {
  if (inotifyFd_ >= 0) ::close(inotifyFd_);
  if (ownSlaveFd_ >= 0) ::close(ownSlaveFd_);
  if (masterFd_ >= 0) ::close(masterFd_);
  inotifyFd_ = ownSlaveFd_ = masterFd_ = -1;
}

void PtyTransport::Stop() {
  CloseAll();
  if (linkPlaced_) {
    // Another simulator may have taken the name since; its link stays.
    char target[PATH_MAX];
    const ssize_t length = ::readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (length >= 0 && std::string(target, static_cast<size_t>(length)) == slavePath_)
      ::unlink(linkPath_.c_str());
    linkPlaced_ = false;
  }
}

}  // namespace sim
