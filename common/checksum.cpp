/*
 * Computes XOR checksums for frames: a running XOR from a start value, and one that covers the two
 * length bytes, high byte first, before the payload.
 */
#include "common/checksum.h"

namespace common {

uint8_t FrameChecksum(const uint8_t* data, size_t count, uint8_t start) {
  uint8_t sum = start;
  for (size_t i = 0; i < count; ++i) sum ^= data[i];
  return sum;
}

uint8_t FrameChecksum(uint16_t length, const uint8_t* payload, size_t count) {
  const uint8_t len[2] = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)};
  // For example length 2 with payload {0x01, 0x02}: 0xFF^0x00^0x02^0x01^0x02 = 0xFE.
  return FrameChecksum(payload, count, FrameChecksum(len, 2));
}

}  // namespace common
