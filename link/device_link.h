#pragma once

#include <cstdint>

#include "link/pipe_channel.h"
#include "link/serial_port.h"
#include "link/serial_settings.h"
#include "link/settings_selector.h"
#include "link/wait_result.h"

namespace devlink {

// The one channel the rest of the program talks to: a COM port or the data pipe, whichever
// carries the device. Reads never wait; CCommandTransport adds the time-outs.
// Not internally locked: one thread at a time uses a link (CLinkLock serialises transactions).
class CDeviceLink {
 public:
  CDeviceLink() = default;
  virtual ~CDeviceLink();
  CDeviceLink(const CDeviceLink&) = delete;
  CDeviceLink& operator=(const CDeviceLink&) = delete;

  void SetSettings(const SerialSettings& settings) { settings_ = settings; }
  SerialSettings GetSettings() const { return settings_; }
  void AttachSelector(ISettingsSelector* selector) { selector_ = selector; }
  // The pipe is not owned; its owner outlives the link.
  void AttachPipe(CPipeChannel* pipe) { pipe_ = pipe; }

  // 1 when a channel opened (serial first, then the pipe), 0 otherwise.
  virtual int Open();
  // 1 when nothing is left open, 0 when the pipe refused to close.
  virtual int Close();
  virtual bool IsOpen() const { return serialOpen_ || pipeOpen_; }

  // Byte counts; 0 on failure or when nothing is open.
  virtual int Read(uint8_t* buffer, int max);
  virtual int Write(const uint8_t* buffer, int count);
  // Blocks in the operating system until the open channel has input, has gone, or timeoutMs
  // passes. kGone when nothing is open.
  virtual WaitResult WaitReadable(int timeoutMs);
  // Discards input the driver already holds (serial only; the pipe keeps no driver queue).
  virtual void FlushInput();

  bool SerialOpen() const { return serialOpen_; }
  bool PipeOpen() const { return pipeOpen_; }
  bool UsbComEmulation() const { return usbComEmulation_; }
  // The line used by the last successful serial open (baud 9600 before any).
  LineInForce InForce() const { return inForce_; }
  CSerialPort& Port() { return port_; }

 private:
  SerialSettings settings_;
  bool serialOpen_ = false;
  bool pipeOpen_ = false;
  bool usbComEmulation_ = false;
  LineInForce inForce_;
  ISettingsSelector* selector_ = nullptr;
  CSerialPort port_;
  CPipeChannel* pipe_ = nullptr;
};

}  // namespace devlink
