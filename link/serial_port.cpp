#include "link/serial_port.h"

#include "platform/port_registry.h"

namespace devlink {

CSerialPort::~CSerialPort() {
  Close();
}

int CSerialPort::Open(int port, int baud, int dataBits, int stopBits, int parity) {
  if (device_.IsOpen()) return 1;
  const std::string path = platform::DevicePathForPort(port);
  if (path.empty()) return 0;
  // A stop-bits argument other than 1 is passed on as it is; only 2 is a valid count.
  platform::LineSettings line{baud, dataBits, stopBits == 1 ? 1 : stopBits, parity};
  hungUp_ = false;
  readySignalled_ = false;
  return device_.Open(path, line) ? 1 : 0;
}

int CSerialPort::Close() {
  device_.Close();
  hungUp_ = false;
  readySignalled_ = false;
  return 1;
}

int CSerialPort::Read(uint8_t* buffer, int max) {
  if (!device_.IsOpen() || buffer == nullptr || max <= 0) return 0;
  const int n = device_.Read(buffer, max);
  // Input was signalled but nothing could be read: the device end has hung up (a pseudo-terminal
  // whose peer closed, a USB bridge pulled out). No byte will come any more.
  if (n == 0 && readySignalled_) hungUp_ = true;
  readySignalled_ = false;
  return n;
}

int CSerialPort::Write(const uint8_t* buffer, int count) {
  if (!device_.IsOpen() || buffer == nullptr || count <= 0) return 0;
  return device_.Write(buffer, count);
}

WaitResult CSerialPort::WaitReadable(int timeoutMs) {
  if (!device_.IsOpen() || hungUp_) return WaitResult::kGone;
  // Any event counts, so that a hang-up (which may come without input) ends the wait too.
  if (device_.Wait(timeoutMs) == platform::SerialWait::kTimeout) return WaitResult::kTimeout;
  readySignalled_ = true;
  return WaitResult::kReady;
}

void CSerialPort::FlushInput() {
  device_.FlushInput();
  readySignalled_ = false;
}

}  // namespace devlink
