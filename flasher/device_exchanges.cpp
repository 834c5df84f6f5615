/*
 * Runs the short serial exchanges that precede an upgrade, each on a ByteChannel opened and closed
 * within the call. ReadByteWithin waits for one byte until a deadline or a lost channel.
 * DiscardInput empties queued input and tells a busy line from a quiet one. FindBaud drives
 * ProbeAtBaud down the rate list; the other exchanges take a rate already chosen, or a fixed one.
 */
#include "flasher/device_exchanges.h"

#include <algorithm>
#include <vector>

#include "flasher/byte_channel.h"
#include "flasher/kit_ugd.h"
#include "platform/clock.h"
#include "platform/port_holder.h"
#include "platform/port_registry.h"

namespace flasher {
namespace {

// More queued bytes than this before a probe mean something keeps talking on the line, and the
// probes treat that line as busy: 32 bytes fail, 31 pass.
constexpr int kBusyLineBytes = 31;
constexpr int kProbeBauds[] = {115200, 57600, 38400, 19200, 14400, 9600};

// Waits up to timeoutMs for a byte; false on silence.
bool ReadByteWithin(ByteChannel& channel, int timeoutMs, uint8_t* byte) {
  const uint64_t end = platform::MonotonicMs() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    if (channel.Read(byte, 1) == 1) return true;
    const uint64_t now = platform::MonotonicMs();
    if (now >= end || channel.Lost()) return false;
    channel.WaitReadable(static_cast<int>(end - now));
  }
}

// Drops queued input; false when more than limit bytes keep arriving.
bool DiscardInput(ByteChannel& channel, int limit) {
  int dropped = 0;
  uint8_t byte = 0;
  while (channel.Read(&byte, 1) == 1) {
    if (++dropped > limit) return false;
  }
  return true;
}

}  // namespace

int ProbeAtBaud(int port, int baud) {
  ByteChannel channel;
  if (!channel.Open(port, baud)) return -1;
  platform::SleepMs(100);
  if (channel.IsPipe()) {
    // The data pipe needs no probe byte; its readiness is polled 12 times, 10 ms apart, about 120
    // ms in all.
    for (int i = 0; i < 12; ++i) {
      if (channel.PipeReady()) return 1;
      platform::SleepMs(10);
    }
    return -1;
  }
  if (!DiscardInput(channel, kBusyLineBytes)) return -1;
  channel.WriteByte(wire::kProbe);
  platform::SleepMs(50);
  uint8_t got = 0;
  return ReadByteWithin(channel, 300, &got) && got == wire::kAppAnswer ? 1 : 0;
}

int FindBaud(int port) {
  platform::SleepMs(200);
  for (int baud : kProbeBauds) {
    const int r = ProbeAtBaud(port, baud);
    if (r == -1) return -1;
    // The data pipe gets a single probe: 0 when it is ready, otherwise -1.
    if (port == 0) return r == 1 ? 0 : -1;
    if (r == 0) continue;
    // A first answer below 115200 is taken as the line's rate. For example, silence at 115200 and
    // 57600 and an answer at 38400 return 38400.
    if (baud != 115200) return baud;
    // A USB bridge answers at any rate; a real line only at its own.
    platform::SleepMs(50);
    const int lower = ProbeAtBaud(port, 57600);
    // An answer at 57600 as well marks a bridge (0); silence or a failed open at 57600 leaves
    // 115200.
    return lower == 1 ? 0 : 115200;
  }
  return -1;
}

int ReadDeviceInformation(int port, int baud, std::string* info, size_t capacity) {
  info->clear();
  ByteChannel channel;
  if (!channel.Open(port, baud)) return -1;
  const uint64_t drainStart = platform::MonotonicMs();
  uint8_t byte = 0;
  while (channel.Read(&byte, 1) == 1) {
    // Input that keeps arriving for more than a second counts as no answer.
    if (platform::MonotonicMs() - drainStart > 1000) return 0;
  }
  platform::SleepMs(100);
  const std::vector<uint8_t> query = FramedRequest(std::string("3") + wire::kInfoQuery);
  channel.Write(query.data(), static_cast<int>(query.size()));
  platform::SleepMs(100);

  std::vector<uint8_t> buffer;
  while (buffer.size() < capacity) {
    // The first byte may take up to a second; after it, a 500 ms gap ends the answer.
    const int quietMs = buffer.empty() ? 1000 : 500;
    if (!ReadByteWithin(channel, quietMs, &byte)) break;
    buffer.push_back(byte);
  }
  // The answer frame's header, first payload byte and checksum are not part of the text.
  if (buffer.size() <= 6) return 0;
  // For example, 26 bytes read leave a 20-character text, from offset 5 up to but not including
  // the last byte.
  info->assign(buffer.begin() + 5, buffer.end() - 1);
  return static_cast<int>(info->size());
}

int RequestUpgradeMode(int port, int baud) {
  ByteChannel channel;
  if (!channel.Open(port, baud)) return -1;
  const std::vector<uint8_t> request = FramedRequest(wire::kUpdateRequest);
  platform::SleepMs(100);
  // Stale input is dropped whatever its amount and the result is ignored, so the request is sent
  // even on a chatty line.
  DiscardInput(channel, 1 << 20);
  channel.Write(request.data(), static_cast<int>(request.size()));
  // Only the first byte after the request decides; five waits of 50 ms allow about 250 ms before
  // -2.
  for (int i = 0; i < 5; ++i) {
    uint8_t got = 0;
    if (channel.Read(&got, 1) == 1) return got == wire::kAck ? 0 : -3;
    channel.WaitReadable(50);
  }
  return -2;
}

int ListenForBootLoader(int port) {
  constexpr int kBootBaud = 9600;
  constexpr int kTries = 3;
  constexpr int kAnswerMs = 300;
  ByteChannel channel;
  if (!channel.Open(port, kBootBaud)) return -1;
  platform::SleepMs(100);
  if (!DiscardInput(channel, kBusyLineBytes)) return -1;
  for (int i = 0; i < kTries; ++i) {
    channel.WriteByte(wire::kProbe);
    uint8_t got = 0;
    // Bytes other than '<' (an application's '!', noise) are passed over within the wait.
    const uint64_t end = platform::MonotonicMs() + kAnswerMs;
    // The min keeps the unsigned difference from wrapping once the deadline has passed, which
    // gives a zero wait.
    while (ReadByteWithin(channel, static_cast<int>(end - std::min(end, platform::MonotonicMs())),
                          &got)) {
      if (got == wire::kBootReady) return 1;
    }
    // A lost channel ends the tries at once.
    if (channel.Lost()) return 0;
  }
  return 0;
}

std::string PortHolderOf(int port) {
  if (port <= 0) return "";
  const std::string path = platform::DevicePathForPort(port);
  if (path.empty()) return "";
  const auto holder = platform::FindPortHolder(path);
  return holder ? platform::DescribePortHolder(*holder) : "";
}

}  // namespace flasher
