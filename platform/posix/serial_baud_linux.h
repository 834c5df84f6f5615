#pragma once

namespace platform {

// The line set-up applied in one call through the kernel's termios2 interface: any baud rate,
// standard or not (14400, 28800, ...), and no second-guessing by the C library. (The C library's
// tcsetattr reports a pseudo-terminal that keeps 8 data bits and no parity as a failure, while a
// real port at 7E1 opens fine; a pseudo-terminal simply cannot carry those settings.)
// Kept in a unit of its own because the kernel's termios header clashes with the C library's.
struct KernelLine {
  unsigned iflag, oflag, cflag, lflag;  // flags as the C library's termios holds them
  const unsigned char* cc;              // control characters, indexed by VMIN, VTIME, ...
  int ccCount;
  int baud;
  bool standardBaud;  // cflag already carries the baud code
};
bool ApplyKernelLine(int fd, const KernelLine& line);
int GetAnyBaud(int fd);

}  // namespace platform
