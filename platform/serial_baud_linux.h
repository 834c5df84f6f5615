#pragma once

namespace platform {

// Any baud rate, standard or not (14400, 28800, ...), through the kernel's termios2 interface.
// Kept in a unit of its own because the kernel's termios header clashes with the C library's.
bool SetAnyBaud(int fd, int baud);
int GetAnyBaud(int fd);

}  // namespace platform
