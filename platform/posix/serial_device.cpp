/*
 * Opens a serial device exclusively and drives it without blocking reads. Open builds a raw
 * termios from LineSettings and passes it to ApplyKernelLine, so rates without a code go through
 * termios2; it then raises DTR and RTS and drops stale input. The descriptor lives in Native until
 * Close or destruction. Read, Write, Wait and FlushInput act on it and do nothing (Wait reports a
 * hang-up) while closed, and ReadBack turns the driver's current flags back into LineSettings.
 */
#include "platform/serial_device.h"

#include "platform/posix/serial_baud_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

struct BaudCode {
  int baud;
  speed_t code;
};

// Only the rates in this table count as standard; any other valid rate goes through BOTHER.
constexpr BaudCode kBauds[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600},
};

// Rates without a termios code (14400, 28800, ...) are set through termios2 after the rest.
bool BaudToCode(int baud, speed_t* code) {
  for (const auto& b : kBauds) {
    if (b.baud == baud) {
      *code = b.code;
      return true;
    }
  }
  return false;
}

int CodeToBaud(speed_t code) {
  for (const auto& b : kBauds) {
    if (b.code == code) return b.baud;
  }
  // 0 for a code not in the table.
  return 0;
}

}  // namespace

struct SerialDevice::Native {
  int fd = -1;
};

SerialDevice::SerialDevice() = default;

SerialDevice::~SerialDevice() {
  Close();
}

bool SerialDevice::Open(const std::string& path, const LineSettings& line) {
  // Already open: the new path and settings are ignored.
  if (native_) return true;
  if (!IsValidLine(line)) return false;
  // B9600 stays as the code for a rate that has none; ApplyKernelLine then replaces it with BOTHER
  // and the exact speed.
  speed_t speed = B9600;
  const bool standardBaud = BaudToCode(line.baud, &speed);

  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // TIOCEXCL keeps other processes out but not root; the advisory lock covers that case, so a
  // port held by another program is never opened twice.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    ::close(fd);
    return false;
  }

  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    ::close(fd);
    return false;
  }
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
#ifdef CMSPAR
  tio.c_cflag &= ~CMSPAR;
#endif
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // IsValidLine has checked 5..8, so the index is 0..3; e.g. 7 data bits picks CS7.
  tio.c_cflag |= kSizes[line.dataBits - 5];
  if (line.stopBits == 2) tio.c_cflag |= CSTOPB;
  // Codes 1 odd and 2 even; with CMSPAR, 3 is mark (PARODD set) and 4 is space.
  switch (line.parity) {
    case 1:
      tio.c_cflag |= PARENB | PARODD;
      break;
    case 2:
      tio.c_cflag |= PARENB;
      break;
#ifdef CMSPAR
    case 3:
      tio.c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case 4:
      tio.c_cflag |= PARENB | CMSPAR;
      break;
#endif
    default:
      break;
  }
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VSTART] = 0x11;
  tio.c_cc[VSTOP] = 0x13;
  // VMIN and VTIME both 0 make read return at once with whatever is queued.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  const KernelLine kernelLine{tio.c_iflag, tio.c_oflag, tio.c_cflag, tio.c_lflag,
                              tio.c_cc,    NCCS,        line.baud,   standardBaud};
  // On failure the descriptor is closed, so nothing stays open.
  if (!ApplyKernelLine(fd, kernelLine)) {
    ::close(fd);
    return false;
  }
  int modem = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &modem);  // pseudo-terminals have no modem lines; not an error
  // Only input: on a pseudo-terminal an output flush would also drop what an earlier open of
  // the port wrote and the other side has not read yet.
  ::tcflush(fd, TCIFLUSH);
  native_ = std::make_unique<Native>(Native{fd});
  return true;
}

void SerialDevice::Close() {
  if (!native_) return;
  ::close(native_->fd);
  native_.reset();
}

int SerialDevice::Read(uint8_t* buffer, int max) {
  if (!native_ || max <= 0) return 0;
  ssize_t n = ::read(native_->fd, buffer, static_cast<size_t>(max));
  // Errors, including EAGAIN when nothing is queued, come back as 0, the same as no data.
  return n > 0 ? static_cast<int>(n) : 0;
}

int SerialDevice::Write(const uint8_t* buffer, int count) {
  if (!native_ || count <= 0) return 0;
  const int fd = native_->fd;
  int done = 0;
  // Either every byte is written and count returned, or 0; a partial count is never returned.
  while (done < count) {
    ssize_t n = ::write(fd, buffer + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The driver queue is full: wait until it drains, bounded so a stuck line cannot hang us.
      pollfd p{fd, POLLOUT, 0};
      // Waits up to 10 s per stall; a timeout or an error flag makes the whole write return 0.
      if (::poll(&p, 1, 10000) > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) continue;
    }
    return 0;
  }
  return count;
}

SerialWait SerialDevice::Wait(int timeoutMs) {
  if (!native_) return SerialWait::kHangUp;
  // A negative timeout is treated as 0, a look without waiting.
  if (timeoutMs < 0) timeoutMs = 0;
  pollfd p{native_->fd, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) return SerialWait::kTimeout;
  // Readiness without POLLIN (POLLHUP, POLLERR) is reported as a hang-up.
  return (p.revents & POLLIN) ? SerialWait::kInput : SerialWait::kHangUp;
}

void SerialDevice::FlushInput() {
  if (native_) ::tcflush(native_->fd, TCIFLUSH);
}

LineSettings SerialDevice::ReadBack() const {
  // All zeros when the device is closed or tcgetattr fails.
  LineSettings line{0, 0, 0, 0};
  termios tio{};
  if (!native_ || ::tcgetattr(native_->fd, &tio) != 0) return line;
  line.baud = GetAnyBaud(native_->fd);
  // E.g. 14400 set through BOTHER reads back from c_ospeed; only a 0 from termios2 falls back to
  // the table.
  if (line.baud == 0) line.baud = CodeToBaud(::cfgetospeed(&tio));
  switch (tio.c_cflag & CSIZE) {
    case CS5:
      line.dataBits = 5;
      break;
    case CS6:
      line.dataBits = 6;
      break;
    case CS7:
      line.dataBits = 7;
      break;
    default:
      line.dataBits = 8;
  }
  line.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
  if (tio.c_cflag & PARENB) {
    bool odd = tio.c_cflag & PARODD;
#ifdef CMSPAR
    if (tio.c_cflag & CMSPAR) {
      // Mirrors Open: CMSPAR with PARODD is mark (3), without it space (4).
      line.parity = odd ? 3 : 4;
      return line;
    }
#endif
    line.parity = odd ? 1 : 2;
  }
  return line;
}

}  // namespace platform
