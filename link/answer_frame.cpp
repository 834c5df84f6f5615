/*
 * Carries out the command-language exchanges on a CCommandTransport: receiving one answer frame
 * into a fixed-size area with header and length checks, draining or dropping pending input, the
 * '?' probe and the framed set acknowledged by ACK. Every exchange passes its token through to the
 * transport and records what went out and came in through Trace. Probe and SendFramedSet drain the
 * receiver before writing, so a stale byte is not taken for the answer.
 */
#include "link/answer_frame.h"

#include "link/frames.h"
#include "platform/clock.h"

namespace devlink {
namespace {

// A count of zero or below, such as a read that brought nothing, is logged as an empty line rather
// than skipped.
void Trace(IOLog* log, const uint8_t* bytes, int count, int direction) {
  // An unwritable log never stops the exchange.
  if (log != nullptr) log->Append(bytes, count > 0 ? static_cast<size_t>(count) : 0, direction);
}

}  // namespace

AnswerResult ReceiveAnswerFrame(CCommandTransport& transport, AnswerArea& area, uint32_t token,
                                IOLog* log) {
  // Clearing first means any rejected frame leaves zeroed bytes and frameLength 0, so
  // payloadLength() reports 0.
  area.bytes.fill(0);
  area.frameLength = 0;
  uint8_t* frame = area.bytes.data();
  const int header = transport.ReadExact(frame, kFrameHeaderSize, kAnswerHeaderMs, token);
  if (header < kFrameHeaderSize) {
    Trace(log, frame, header, IOLog::kReceived);
    return AnswerResult::kNoAnswer;
  }
  if (frame[0] != kAnswerFrameStart || frame[1] != 0x00) {
    Trace(log, frame, header, IOLog::kReceived);
    return AnswerResult::kBadHeader;
  }
  // LEN is big-endian in bytes 2 and 3: 0x01 0x02 gives 258.
  const int len = frame[2] * 256 + frame[3];
  // LEN 512 is still accepted because 512 + 5 = 517 fills the area exactly; a larger LEN is
  // refused before the body read could overrun it.
  if (len > kMaxAnswerLen) {
    Trace(log, frame, header, IOLog::kReceived);
    return AnswerResult::kTooLong;
  }
  // LEN 30 waits 500 ms for the body, while LEN 31 and above wait 1000 ms.
  const int bodyWait = len < kLongAnswerFromLen ? kShortAnswerBodyMs : kLongAnswerBodyMs;
  // The body is LEN payload bytes plus one trailing byte, written straight after the 4 header
  // bytes.
  const int body = transport.ReadExact(frame + kFrameHeaderSize, len + 1, bodyWait, token);
  // The header and whatever body arrived are logged together, even when the body is short.
  Trace(log, frame, header + body, IOLog::kReceived);
  if (body < len + 1) return AnswerResult::kShortBody;
  // For example, LEN 10 gives a frameLength of 15.
  area.frameLength = len + kFrameOverhead;
  return AnswerResult::kOk;
}

int DrainReceiver(CCommandTransport& transport, uint32_t token, int limitMs) {
  transport.FlushInput(token);
  uint8_t scratch[kReceiverDrainChunk];
  int swallowed = 0;
  const uint64_t start = platform::MonotonicMs();
  // The time limit is checked only between reads, so the last read can run up to 400 ms past
  // limitMs.
  while (platform::MonotonicMs() - start < static_cast<uint64_t>(limitMs)) {
    const int n =
        transport.ReadUpTo(scratch, kReceiverDrainChunk, kReceiverDrainInactivityMs, token);
    // A read that stays empty for the 400 ms inactivity time ends the drain.
    if (n <= 0) break;
    swallowed += n;
  }
  return swallowed;
}

int DropUnasked(CCommandTransport& transport, uint32_t token) {
  transport.FlushInput(token);
  uint8_t scratch[kReceiverDrainChunk];
  int dropped = 0;
  // ReadOnce does not wait, so this ends at the first read that finds nothing queued.
  for (int n; (n = transport.ReadOnce(scratch, kReceiverDrainChunk, token)) > 0;) dropped += n;
  return dropped;
}

bool Probe(CCommandTransport& transport, uint32_t token, IOLog* log, bool startLog) {
  DrainReceiver(transport, token);
  const uint8_t probe = kProbeByte;
  if (transport.WriteBytes(&probe, 1, token) != 1) return false;
  // The log is reset only after the '?' has been written, so a failed write leaves the old log
  // untouched.
  if (startLog && log != nullptr) log->Reset();
  Trace(log, &probe, 1, IOLog::kSent);
  uint8_t answer = 0;
  const int got = transport.ReadExact(&answer, 1, kProbeAnswerMs, token);
  Trace(log, &answer, got, IOLog::kReceived);
  return got == 1 && answer == kProbeAnswer;
}

bool SendFramedSet(CCommandTransport& transport, std::string_view keyword, std::string_view value,
                   uint32_t token, IOLog* log) {
  const std::vector<uint8_t> frame = BuildFramedSet(keyword, value);
  // An empty frame from BuildFramedSet fails before the receiver is drained or anything is
  // written.
  if (frame.empty()) return false;
  DrainReceiver(transport, token);
  const int size = static_cast<int>(frame.size());
  // A partial write returns false and is not logged.
  if (transport.WriteBytes(frame.data(), size, token) != size) return false;
  Trace(log, frame.data(), size, IOLog::kSent);
  uint8_t answer = 0;
  const int got = transport.ReadExact(&answer, 1, kAckWaitMs, token);
  Trace(log, &answer, got, IOLog::kReceived);
  return got == 1 && answer == kAck;
}

}  // namespace devlink
