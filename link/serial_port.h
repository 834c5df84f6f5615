#pragma once

#include <cstdint>

#include "link/wait_result.h"
#include "platform/serial_device.h"

namespace devlink {

// One COM port with the fixed line set-up every scanner connection uses (raw bytes, DTR and RTS
// on, no flow control), opened exclusively. Reads never wait.
class CSerialPort {
 public:
  CSerialPort() = default;
  virtual ~CSerialPort();
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;

  // 1 on success, 0 on failure (nothing is left open). Already open: 1, nothing changes.
  int Open(int port, int baud, int dataBits, int stopBits, int parity);
  // Always 1.
  int Close();
  bool IsOpen() const { return device_.IsOpen(); }

  // Bytes already queued, up to max; 0 when none.
  int Read(uint8_t* buffer, int max);
  // count on success, 0 on failure.
  int Write(const uint8_t* buffer, int count);
  // Blocks in the operating system until input is queued, the device hangs up, or timeoutMs
  // passes.
  WaitResult WaitReadable(int timeoutMs);
  // Discards what the driver holds in its input queue.
  void FlushInput();
  // The line settings the driver holds (zeros when closed).
  platform::LineSettings ReadBack() const { return device_.ReadBack(); }

 private:
  platform::SerialDevice device_;
  bool readySignalled_ = false;  // the last wait reported input
  bool hungUp_ = false;
};

}  // namespace devlink
