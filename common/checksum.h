#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

// Frame checksum: 0xFF exclusive-or every covered byte (the two length bytes and the payload).
uint8_t FrameChecksum(const uint8_t* data, size_t count, uint8_t start = 0xFF);

// Checksum of a frame laid out as LEN_HI, LEN_LO, payload.
uint8_t FrameChecksum(uint16_t length, const uint8_t* payload, size_t count);

}  // namespace common
