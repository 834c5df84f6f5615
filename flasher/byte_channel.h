#pragma once

#include <cstdint>
#include <string>

#include "platform/serial_device.h"

// The flasher's own byte channel: a serial port by COM number, or (port 0) the data pipe, whose
// one handle is shared by the whole process.
namespace flasher {

class ByteChannel {
 public:
  ByteChannel() = default;
  ~ByteChannel() { Close(); }
  ByteChannel(const ByteChannel&) = delete;
  ByteChannel& operator=(const ByteChannel&) = delete;

  // Port 0 opens the data pipe (if no handle is held yet), n the serial port COMn at the baud
  // rate with 8 data bits, no parity, one stop bit.
  bool Open(int port, int baud);
  void Close();
  bool IsOpen() const { return open_; }
  bool IsPipe() const { return port_ == 0; }
  int Port() const { return port_; }

  // Bytes already queued, at most n; never waits for long.
  int Read(uint8_t* buffer, int n);
  // One write; n when it went out, 0 when not.
  int Write(const uint8_t* buffer, int n);
  // One write per byte; the count written before the first failure.
  int WriteByteByByte(const uint8_t* buffer, int n);
  int WriteByte(uint8_t byte) { return Write(&byte, 1); }

  // Blocks in the operating system until input is there (or the line hangs up) or timeoutMs
  // passes.
  bool WaitReadable(int timeoutMs);
  // The data pipe reports itself ready.
  bool PipeReady();
  // The device has gone: the pipe reports failure, or the serial line hung up. Waits without a
  // time-out end on it instead of waiting for ever.
  bool Lost() const { return lost_; }

 private:
  platform::SerialDevice serial_;
  int port_ = -1;
  bool open_ = false;
  bool lost_ = false;
};

// Drops the process's data-pipe handle (for tests that restart the device side).
void ResetDataPipe();

}  // namespace flasher
