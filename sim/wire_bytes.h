#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes the device speaks, in one place.
namespace sim {

inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;
inline constexpr uint8_t kProbe = '?';
inline constexpr uint8_t kProbeAnswer = '!';
inline constexpr uint8_t kRequestFrameStart = 0x7E;
inline constexpr uint8_t kAnswerFrameStart = 0x02;
inline constexpr uint8_t kFrameTypeCommand = 0x00;
inline constexpr uint8_t kFrameTypeProbe = 0x01;

// Request frame: start, type, LEN_HI, LEN_LO, payload, checksum.
inline constexpr size_t kFrameHeaderSize = 4;
// Longest request payload a host may send; anything longer is taken as noise.
inline constexpr size_t kMaxRequestPayload = 4096;

inline constexpr char kQueryMark = '3';
inline constexpr char kImageMark = '5';
// Payload of the framed probe: "1000" and four zero bytes.
inline const std::string kFramedProbePayload("1000\0\0\0\0", 8);

inline constexpr const char* kSetBatchPrefix = "QXT";
inline constexpr const char* kStandalonePrefix = "qxt";
inline constexpr const char* kRestoreCodeIdsCommand = "FWL1851743;";
inline constexpr const char* kUnlockToken = "~ZqMfgU~";

// An answer frame: 0x02 0x00 LEN_HI LEN_LO payload CHK, with CHK = 0xFF ^ LEN bytes ^ payload.
std::vector<uint8_t> BuildAnswerFrame(const std::string& payload);

}  // namespace sim
