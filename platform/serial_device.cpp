/*
 * Platform-independent range checks that SerialDevice::Open applies before it touches a device: a
 * baud rate of 50..4000000, 5..8 data bits, 1 or 2 stop bits and a parity code of 0..4.
 */
#include "platform/serial_device.h"

namespace platform {

bool SerialDevice::IsSupportedBaud(int baud) {
  return baud >= 50 && baud <= 4000000;
}

bool SerialDevice::IsValidLine(const LineSettings& line) {
  return IsSupportedBaud(line.baud) && line.dataBits >= 5 && line.dataBits <= 8 &&
         (line.stopBits == 1 || line.stopBits == 2) && line.parity >= 0 && line.parity <= 4;
}

}  // namespace platform
