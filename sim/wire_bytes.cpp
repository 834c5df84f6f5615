/*
 * Builds the answer frame 02 00 LEN_HI LEN_LO payload CHK that the device sends. Example: payload
 * "AB" gives 02 00 00 02 41 42 followed by the checksum, 7 bytes in all.
 */
#include "sim/wire_bytes.h"

#include "common/checksum.h"

namespace sim {

std::vector<uint8_t> BuildAnswerFrame(const std::string& payload) {
  // The length field is two bytes, high byte first. A payload of 300 bytes gives 0x01 0x2C.
  const auto length = static_cast<uint16_t>(payload.size());
  std::vector<uint8_t> frame;
  frame.reserve(payload.size() + 5);
  frame.push_back(kAnswerFrameStart);
  frame.push_back(0x00);
  frame.push_back(static_cast<uint8_t>(length >> 8));
  frame.push_back(static_cast<uint8_t>(length & 0xFF));
  frame.insert(frame.end(), payload.begin(), payload.end());
  frame.push_back(common::FrameChecksum(length, reinterpret_cast<const uint8_t*>(payload.data()),
                                        payload.size()));
  return frame;
}

}  // namespace sim
