/*
 * Builds request frames. WriteFrame lays out the start byte, type, big-endian length, payload and
 * checksum in a caller's buffer. The Build functions size a vector for it and return it empty on
 * failure. Query frames put the '3' marker ahead of the text and can replace single characters
 * first.
 */
#include "link/frames.h"

#include <cstring>

#include "common/checksum.h"

namespace devlink {

size_t WriteFrame(uint8_t* dest, size_t capacity, uint8_t type, const uint8_t* payload,
                  size_t length) {
  // A 3-byte payload needs a capacity of at least 8.
  if (length > 0xFFFF || dest == nullptr || capacity < length + kFrameOverhead) return 0;
  if (length > 0 && payload == nullptr) return 0;
  const auto len = static_cast<uint16_t>(length);
  dest[0] = kRequestFrameStart;
  dest[1] = type;
  // 300 bytes are written as 0x01, 0x2C.
  dest[2] = static_cast<uint8_t>(len >> 8);
  dest[3] = static_cast<uint8_t>(len & 0xFF);
  // memmove, so the payload may already lie inside dest.
  if (length > 0) std::memmove(dest + kFrameHeaderSize, payload, length);
  // The checksum covers the length as well as the payload bytes.
  dest[kFrameHeaderSize + length] = common::FrameChecksum(len, dest + kFrameHeaderSize, length);
  return length + kFrameOverhead;
}

std::vector<uint8_t> BuildFrame(uint8_t type, const uint8_t* payload, size_t length) {
  std::vector<uint8_t> frame(length + kFrameOverhead);
  if (WriteFrame(frame.data(), frame.size(), type, payload, length) == 0) frame.clear();
  return frame;
}

size_t WriteQueryFrame(uint8_t* dest, size_t capacity, std::string_view text,
                       std::initializer_list<DigitSubstitution> substitutions) {
  std::vector<uint8_t> payload;
  payload.reserve(text.size() + 1);
  payload.push_back(kQueryMarker);
  payload.insert(payload.end(), text.begin(), text.end());
  for (const auto& sub : substitutions) {
    if (sub.position >= 1 && static_cast<size_t>(sub.position) <= text.size()) {
      // The text's 1-based positions match payload indices, because the marker occupies index 0.
      payload[static_cast<size_t>(sub.position)] = static_cast<uint8_t>(sub.digit);
    }
  }
  return WriteFrame(dest, capacity, kQueryFrameType, payload.data(), payload.size());
}

std::vector<uint8_t> BuildQueryFrame(std::string_view text,
                                     std::initializer_list<DigitSubstitution> substitutions) {
  std::vector<uint8_t> frame(text.size() + 1 + kFrameOverhead);
  if (WriteQueryFrame(frame.data(), frame.size(), text, substitutions) == 0) frame.clear();
  return frame;
}

std::vector<uint8_t> BuildFramedSet(std::string_view keyword, std::string_view value) {
  // The keyword and value go in with no '3' marker ahead of them.
  std::vector<uint8_t> payload(keyword.begin(), keyword.end());
  payload.insert(payload.end(), value.begin(), value.end());
  return BuildFrame(kQueryFrameType, payload.data(), payload.size());
}

}  // namespace devlink
