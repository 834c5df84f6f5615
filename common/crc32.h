#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

// The standard reflected CRC-32 (polynomial 0x04C11DB7, initial and final value 0xFFFFFFFF).
uint32_t Crc32(const uint8_t* data, size_t count);

// Running form: start with Crc32Begin(), feed blocks with Crc32Update(), finish with Crc32End().
inline uint32_t Crc32Begin() { return 0xFFFFFFFFu; }
uint32_t Crc32Update(uint32_t state, const uint8_t* data, size_t count);
inline uint32_t Crc32End(uint32_t state) { return state ^ 0xFFFFFFFFu; }

}  // namespace common
