/*
 * Applies and reads line settings through the kernel's termios2 ioctls. ApplyKernelLine reads the
 * current termios2, overwrites its flags and control characters from KernelLine, and for a rate
 * without a baud code sets BOTHER with explicit input and output speeds, all written back in one
 * TCSETS2.
 */
#include "platform/posix/serial_baud_linux.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace platform {

bool ApplyKernelLine(int fd, const KernelLine& line) {
  struct termios2 tio {};
  if (::ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_iflag = line.iflag;
  tio.c_oflag = line.oflag;
  tio.c_cflag = line.cflag;
  tio.c_lflag = line.lflag;
  // Copies no more than the kernel's NCCS, even if the caller's array is longer.
  for (int i = 0; i < line.ccCount && i < NCCS; ++i) tio.c_cc[i] = line.cc[i];
  if (!line.standardBaud) {
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = static_cast<speed_t>(line.baud);
    tio.c_ospeed = static_cast<speed_t>(line.baud);
  }
  return ::ioctl(fd, TCSETS2, &tio) == 0;
}

int GetAnyBaud(int fd) {
  struct termios2 tio {};
  if (::ioctl(fd, TCGETS2, &tio) != 0) return 0;
  // 0 on a failed read; the caller then falls back to the baud code.
  return static_cast<int>(tio.c_ospeed);
}

}  // namespace platform
