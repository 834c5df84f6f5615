#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "link/command_transport.h"
#include "link/frames.h"
#include "link/io_log.h"

// The command-language exchanges on top of the transport: receiving an answer frame, the probe,
// the framed set and draining the receiver before them.
namespace devlink {

inline constexpr int kAnswerHeaderMs = 500;
inline constexpr int kShortAnswerBodyMs = 500;
inline constexpr int kLongAnswerBodyMs = 1000;
// Answers with a LEN below this get the short body wait.
inline constexpr int kLongAnswerFromLen = 31;
inline constexpr int kMaxAnswerLen = 512;
inline constexpr int kProbeAnswerMs = 500;
inline constexpr int kAckWaitMs = 500;
inline constexpr int kReceiverDrainChunk = 100;
inline constexpr int kReceiverDrainInactivityMs = 400;
// A device that never stops sending would keep the drain going for ever; past this it stops.
inline constexpr int kReceiverDrainLimitMs = 10000;

// The receive area holds the largest answer accepted (LEN 512, frame 517 bytes).
struct AnswerArea {
  std::array<uint8_t, kMaxAnswerLen + kFrameOverhead> bytes{};
  int frameLength = 0;  // LEN + 5 of the accepted frame, 0 when rejected
  int payloadLength() const { return frameLength ? frameLength - kFrameOverhead : 0; }
  const uint8_t* payload() const { return bytes.data() + kFrameHeaderSize; }
};

enum class AnswerResult {
  kOk,
  kNoAnswer,   // fewer than 4 header bytes
  kBadHeader,  // not 0x02 0x00
  kTooLong,    // LEN over 512: the body is not read
  kShortBody,  // fewer than LEN + 1 body bytes
};

// Receives one answer frame into area (cleared first). The checksum is not verified. The header
// and body received are appended to log (if given) as one received line.
AnswerResult ReceiveAnswerFrame(CCommandTransport& transport, AnswerArea& area, uint32_t token,
                                IOLog* log = nullptr);

// Flushes the channel, then reads up to 100 bytes with 400 ms inactivity until a read brings
// nothing, or until limitMs have passed. Returns the bytes swallowed.
int DrainReceiver(CCommandTransport& transport, uint32_t token,
                  int limitMs = kReceiverDrainLimitMs);

// Discards what has arrived and no one asked for, without waiting for more.
int DropUnasked(CCommandTransport& transport, uint32_t token);

// Drain, '?', one byte within 500 ms: true when it is '!'. With startLog the log is emptied
// once the '?' has gone out, so that it begins with this probe (the check of a new connection).
bool Probe(CCommandTransport& transport, uint32_t token, IOLog* log = nullptr,
           bool startLog = false);

// Drain, the framed set, one byte within 500 ms: true when it is ACK.
bool SendFramedSet(CCommandTransport& transport, std::string_view keyword, std::string_view value,
                   uint32_t token, IOLog* log = nullptr);

}  // namespace devlink
