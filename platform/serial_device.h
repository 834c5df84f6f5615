#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Parity codes as the programs store them: 0 none, 1 odd, 2 even, 3 mark, 4 space.
struct LineSettings {
  int baud = 9600;
  int dataBits = 8;
  int stopBits = 1;
  int parity = 0;
};

// What a wait on a serial device ended with. A hang-up (the other end of a pseudo-terminal
// closed, a USB bridge pulled out) ends a wait without input; a read then gives nothing.
enum class SerialWait { kTimeout, kInput, kHangUp };

// One serial device opened exclusively with the fixed line set-up every scanner connection uses:
// raw bytes, DTR and RTS on, no flow control. Reads never wait; WaitReadable blocks in the
// operating system for at most the given time.
class SerialDevice {
 public:
  SerialDevice();
  ~SerialDevice();
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  // Opens path and applies the line settings. Fails (and leaves nothing open) when the device is
  // missing, held by another process, or refuses a setting.
  bool Open(const std::string& path, const LineSettings& line);
  void Close();
  bool IsOpen() const { return native_ != nullptr; }

  // Bytes already queued, up to max; 0 when none. Never waits.
  int Read(uint8_t* buffer, int max);
  // Writes all bytes (waiting for the driver to take them); returns count, or 0 on failure.
  int Write(const uint8_t* buffer, int count);
  // Blocks until input is queued, the line hangs up or timeoutMs passes (0: only looks).
  SerialWait Wait(int timeoutMs);
  // The same, true only when input is there.
  bool WaitReadable(int timeoutMs) { return Wait(timeoutMs) == SerialWait::kInput; }
  // Discards whatever the driver holds in its input queue.
  void FlushInput();

  // The settings the driver actually holds (read back after Open).
  LineSettings ReadBack() const;

  static bool IsSupportedBaud(int baud);
  // Baud supported, 5..8 data bits, 1 or 2 stop bits, parity code 0..4.
  static bool IsValidLine(const LineSettings& line);

 private:
  struct Native;  // the operating system's handle and whatever it needs beside it
  std::unique_ptr<Native> native_;
};

}  // namespace platform
