#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// The bytes of the scanner's frames and single-byte signals.
namespace devlink {

inline constexpr uint8_t kRequestFrameStart = 0x7E;
inline constexpr uint8_t kAnswerFrameStart = 0x02;
inline constexpr uint8_t kQueryFrameType = 0x00;
inline constexpr uint8_t kFramedProbeType = 0x01;
inline constexpr uint8_t kQueryMarker = '3';
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kProbeByte = '?';
inline constexpr uint8_t kProbeAnswer = '!';
// Start, type and the two length bytes ahead of the payload, the checksum behind it.
inline constexpr int kFrameHeaderSize = 4;
inline constexpr int kFrameOverhead = 5;
inline constexpr int kMaxFramedPayload = 2000;

// Writes one request frame into dest: 0x7E, type, LEN_HI, LEN_LO, payload, checksum. Returns
// the frame size (LEN + 5), or 0 when it does not fit in capacity or LEN exceeds 0xFFFF.
size_t WriteFrame(uint8_t* dest, size_t capacity, uint8_t type, const uint8_t* payload,
                  size_t length);
std::vector<uint8_t> BuildFrame(uint8_t type, const uint8_t* payload, size_t length);

// Puts a character at a 1-based position of a query text ("A00" with {2,'1'},{3,'7'} is "A17").
struct DigitSubstitution {
  int position = 0;
  char digit = '0';
};

// A query frame: type 0, payload '3' followed by the query text (LEN = text length + 1).
// Substitutions outside the text are ignored. Returns the frame size, 0 when it does not fit.
size_t WriteQueryFrame(uint8_t* dest, size_t capacity, std::string_view text,
                       std::initializer_list<DigitSubstitution> substitutions = {});
std::vector<uint8_t> BuildQueryFrame(std::string_view text,
                                     std::initializer_list<DigitSubstitution> substitutions = {});

// A framed set: type 0, payload keyword then value ("ESN=" + value, or the bare unlock token).
std::vector<uint8_t> BuildFramedSet(std::string_view keyword, std::string_view value = {});

}  // namespace devlink
