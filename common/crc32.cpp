/*
 * Computes CRC-32 with the reflected polynomial 0xEDB88320, using a 256-entry table built at
 * compile time. Crc32Update advances a running state one byte at a time and can be called again on
 * further pieces; Crc32 wraps one pass between Crc32Begin and Crc32End.
 */
#include "common/crc32.h"

#include <array>

namespace common {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t Crc32Update(uint32_t state, const uint8_t* data, size_t count) {
  // The low byte of the state XOR the data byte picks the table entry, and the state shifts right
  // by 8 bits.
  for (size_t i = 0; i < count; ++i) state = kTable[(state ^ data[i]) & 0xFF] ^ (state >> 8);
  return state;
}

uint32_t Crc32(const uint8_t* data, size_t count) {
  return Crc32End(Crc32Update(Crc32Begin(), data, count));
}

}  // namespace common
