#include "link/device_link.h"

namespace devlink {
namespace {

// Ports 1 and 2 are RS-232; any other number is a USB bridge emulating a COM port.
bool IsUsbComPort(int port) {
  return port != 1 && port != 2;
}

}  // namespace

CDeviceLink::~CDeviceLink() {
  // Closes the port; the pipe belongs to the link's owner, which closes it itself.
  port_.Close();
}

int CDeviceLink::Open() {
  if (selector_ != nullptr) {
    SerialSettings chosen = settings_;
    if (!selector_->SelectSettings(&chosen)) return 0;
    if (IsOpen() && SameSettings(chosen, settings_)) return 1;
    settings_ = chosen;
  }
  if (!Close()) return 0;
  serialOpen_ = pipeOpen_ = usbComEmulation_ = false;

  if (settings_.useSerial && port_.Open(settings_.port, settings_.baud, settings_.dataBits,
                                        settings_.stopBits, settings_.parity)) {
    inForce_ = {settings_.baud, settings_.dataBits, settings_.parity, settings_.stopBits};
    serialOpen_ = true;
    usbComEmulation_ = IsUsbComPort(settings_.port);
    return 1;
  }
  if (settings_.useDataPipe && pipe_ != nullptr && pipe_->Open()) {
    pipeOpen_ = true;
    return 1;
  }
  return 0;
}

int CDeviceLink::Close() {
  if (!serialOpen_ && !pipeOpen_) return 1;
  if (serialOpen_) {
    if (port_.IsOpen()) port_.Close();
    serialOpen_ = usbComEmulation_ = false;
    return 1;
  }
  if (pipe_ == nullptr || !pipe_->IsOpen()) {
    pipeOpen_ = false;
    return 1;
  }
  if (!pipe_->Close()) return 0;
  pipeOpen_ = false;
  return 1;
}

int CDeviceLink::Read(uint8_t* buffer, int max) {
  if (serialOpen_) return port_.Read(buffer, max);
  if (pipeOpen_ && pipe_ != nullptr) return pipe_->Read(buffer, max);
  return 0;
}

int CDeviceLink::Write(const uint8_t* buffer, int count) {
  if (serialOpen_) return port_.Write(buffer, count);
  if (pipeOpen_ && pipe_ != nullptr) {
    // The pipe reports errors as negative counts; to the link's callers a failure is 0.
    const int n = pipe_->Write(buffer, count);
    return n > 0 ? n : 0;
  }
  return 0;
}

WaitResult CDeviceLink::WaitReadable(int timeoutMs) {
  if (serialOpen_) return port_.WaitReadable(timeoutMs);
  if (pipeOpen_ && pipe_ != nullptr) return pipe_->WaitReadable(timeoutMs);
  return WaitResult::kGone;
}

void CDeviceLink::FlushInput() {
  if (serialOpen_) port_.FlushInput();
}

}  // namespace devlink
