#pragma once

#include <cstdint>

namespace devlink {

// Parity codes as stored in the settings and in "./sysConf.txt".
enum Parity : int32_t {
  kParityNone = 0,
  kParityOdd = 1,
  kParityEven = 2,
  kParityMark = 3,
  kParitySpace = 4
};

// How to reach the device. Eight signed 32-bit fields, always copied whole; two settings are the
// same when their first seven fields are.
struct SerialSettings {
  int32_t useSerial = 1;
  int32_t useDataPipe = 0;
  int32_t port = 2;
  int32_t baud = 9600;
  int32_t dataBits = 8;
  int32_t stopBits = 1;  // a count: 1 or 2
  int32_t parity = kParityNone;
  int32_t reserved = 0;
};

inline bool SameSettings(const SerialSettings& a, const SerialSettings& b) {
  return a.useSerial == b.useSerial && a.useDataPipe == b.useDataPipe && a.port == b.port &&
         a.baud == b.baud && a.dataBits == b.dataBits && a.stopBits == b.stopBits &&
         a.parity == b.parity;
}

// The line a serial open actually used (the link keeps it after every successful open).
struct LineInForce {
  int32_t baud = 9600;
  int32_t dataBits = 8;
  int32_t parity = kParityNone;
  int32_t stopBits = 1;
};

}  // namespace devlink
