/*
 * Implements CCommandTransport. Each public operation first takes a Use on the lock with the
 * caller's token, and only when that use is granted does it run the lock-free bodies DrainLocked,
 * CollectLocked and FramedWriteLocked against the link. The compound exchanges (Handshake,
 * FramedProbe and ReadImage) follow one order: drain pending input, write the request, then
 * collect the answer until the count is reached or input goes quiet. The transactions and the
 * image upload also pass timeoutMs_ to Use.
 */
#include "link/command_transport.h"

#include <cstddef>

#include "link/frames.h"
#include "platform/clock.h"

namespace devlink {
namespace {

// The largest picture an upload may ask for (a 4096 x 4096 grey image).
constexpr size_t kMaxImageBytes = size_t{4096} * 4096;
constexpr uint8_t kImageCommand = '5';
// A shift past this divides any picture down to nothing.
constexpr int kMaxImageShift = 15;

}  // namespace

// With no link attached this is false, and every operation then returns 0 or empty.
bool CCommandTransport::IsLinkOpen() const {
  return link_ != nullptr && link_->IsOpen();
}

int CCommandTransport::DrainLocked() {
  if (!IsLinkOpen()) return 0;
  uint8_t scratch[kDrainChunk];
  int discarded = 0;
  const uint64_t start = platform::MonotonicMs();
  for (;;) {
    // Read does not wait, so the drain ends at the first read that finds nothing.
    const int n = link_->Read(scratch, kDrainChunk);
    if (n <= 0) break;
    discarded += n;
    // The time is checked only after a read that brought bytes, so a device that sends without
    // pause is drained for at most about timeoutMs_.
    if (platform::MonotonicMs() - start >= static_cast<uint64_t>(timeoutMs_)) break;
  }
  return discarded;
}

// The inactivity time runs from the last byte received, not from the start. With 100 ms and bytes
// arriving every 50 ms, collection goes on until count is reached.
int CCommandTransport::CollectLocked(uint8_t* buffer, int count, int inactivityMs,
                                     std::atomic<double>* progress) {
  if (!IsLinkOpen() || buffer == nullptr || count <= 0) return 0;
  int got = 0;
  uint64_t lastByte = platform::MonotonicMs();
  while (got < count) {
    const int n = link_->Read(buffer + got, count - got);
    if (n > 0) {
      got += n;
      lastByte = platform::MonotonicMs();
      // For example, 250 of 1000 bytes stores 0.25.
      if (progress) progress->store(static_cast<double>(got) / static_cast<double>(count));
      continue;
    }
    // The sum is computed in signed 64-bit, so an elapsed time past the limit gives a negative
    // value instead of wrapping.
    const int64_t left =
        int64_t{inactivityMs} - static_cast<int64_t>(platform::MonotonicMs() - lastByte);
    if (left <= 0) break;
    // When the wait times out, the loop comes back around, the time left is now at or below 0, and
    // the loop ends.
    if (link_->WaitReadable(static_cast<int>(left)) == WaitResult::kGone) break;
  }
  return got;
}

int CCommandTransport::FramedWriteLocked(FramedRequest& request) {
  // sent is cleared first, so every early return leaves it false.
  request.sent = false;
  if (!IsLinkOpen() || request.length < 0 || request.length > kMaxFramedPayload) return 0;
  const auto frame = BuildFrame(request.type, request.payload, static_cast<size_t>(request.length));
  if (frame.empty()) return 0;
  const int size = static_cast<int>(frame.size());
  // A partial write counts as nothing sent.
  if (link_->Write(frame.data(), size) != size) return 0;
  request.sent = true;
  // The return is the payload length, not the frame size.
  return request.length;
}

void CCommandTransport::FlushInput(uint32_t token) {
  Use use(*this, token);
  if (use && IsLinkOpen()) link_->FlushInput();
}

int CCommandTransport::Drain(uint32_t token) {
  Use use(*this, token);
  return use ? DrainLocked() : 0;
}

int CCommandTransport::ReadExact(uint8_t* buffer, int count, int inactivityMs, uint32_t token) {
  Use use(*this, token);
  return use ? CollectLocked(buffer, count, inactivityMs) : 0;
}

// The body is the same as ReadExact's: both stop at count or on inactivity.
int CCommandTransport::ReadUpTo(uint8_t* buffer, int count, int inactivityMs, uint32_t token) {
  Use use(*this, token);
  return use ? CollectLocked(buffer, count, inactivityMs) : 0;
}

int CCommandTransport::ReadOnce(uint8_t* buffer, int count, uint32_t token) {
  Use use(*this, token);
  if (!use || !IsLinkOpen() || buffer == nullptr || count <= 0) return 0;
  // A single read can return fewer than count bytes.
  return link_->Read(buffer, count);
}

int CCommandTransport::WriteBytes(const uint8_t* buffer, int count, uint32_t token) {
  Use use(*this, token);
  if (!use || !IsLinkOpen() || buffer == nullptr || count <= 0) return 0;
  return link_->Write(buffer, count);
}

int CCommandTransport::FramedWrite(FramedRequest& request, uint32_t token) {
  Use use(*this, token);
  if (!use) {
    request.sent = false;
    return 0;
  }
  return FramedWriteLocked(request);
}

int CCommandTransport::Handshake(uint32_t token) {
  Use use(*this, token);
  if (!use || !IsLinkOpen()) return 0;
  DrainLocked();
  const uint8_t probe = kProbeByte;
  if (link_->Write(&probe, 1) != 1) return 0;
  uint8_t answer = 0;
  // The one answer byte is waited for with timeoutMs_ as the inactivity limit.
  return CollectLocked(&answer, 1, timeoutMs_) == 1 && answer == kProbeAnswer ? 1 : 0;
}

int CCommandTransport::FramedProbe(uint32_t token) {
  Use use(*this, token);
  if (!use || !IsLinkOpen()) return 0;
  DrainLocked();
  uint8_t payload[8] = {'1', '0', '0', '0', 0, 0, 0, 0};
  FramedRequest request;
  request.payload = payload;
  request.capacity = sizeof payload;
  request.length = sizeof payload;
  request.type = kFramedProbeType;
  // The write succeeds only when all 8 payload bytes went out.
  if (FramedWriteLocked(request) != static_cast<int>(sizeof payload)) return 0;
  uint8_t answer = 0;
  if (CollectLocked(&answer, 1, kFramedProbeAnswerMs) == 1 && answer == kAck) {
    return kFramedProbeResult;
  }
  return 0;
}

int CCommandTransport::RawTransaction(RawRequest& request, uint32_t token) {
  Use use(*this, token, timeoutMs_);
  if (!use || !IsLinkOpen() || request.buffer == nullptr || request.length <= 0 ||
      request.length > request.capacity) {
    return 0;
  }
  // No drain comes before this write, so input already pending arrives at the front of the answer.
  if (link_->Write(request.buffer, request.length) != request.length) return 0;
  request.length = 0;
  // The answer overwrites request.buffer up to capacity and ends after 100 ms without input.
  request.length = CollectLocked(request.buffer, request.capacity, kRawAnswerInactivityMs);
  return request.length;
}

int CCommandTransport::FramedTransaction(FramedRequest& request, uint32_t token) {
  Use use(*this, token, timeoutMs_);
  if (!use) {
    request.sent = false;
    return 0;
  }
  // The sent check is needed because a zero-length payload makes the returned 0 equal to
  // request.length, whether or not the frame went out.
  if (FramedWriteLocked(request) != request.length || !request.sent) return 0;
  request.length = 0;
  // The answer is written into the payload buffer up to capacity, replacing the request.
  request.length = CollectLocked(request.payload, request.capacity, kRawAnswerInactivityMs);
  return request.length;
}

std::vector<uint8_t> CCommandTransport::ReadImage(int* width, int* height, int shift,
                                                  std::atomic<double>* progress, uint32_t token) {
  if (width == nullptr || height == nullptr || *width <= 0 || *height <= 0 || shift < 0 ||
      shift > kMaxImageShift) {
    return {};
  }
  *width >>= shift;
  *height >>= shift;
  const size_t expected = static_cast<size_t>(*width) * static_cast<size_t>(*height);
  // The cap is 4096 x 4096 = 16777216 bytes.
  if (expected == 0 || expected > kMaxImageBytes) return {};
  // The picture is allocated and zero-filled before the lock is taken, so a partial upload keeps
  // zeros in its tail.
  std::vector<uint8_t> image(expected, 0);

  Use use(*this, token, timeoutMs_);
  if (!use || !IsLinkOpen()) return {};
  DrainLocked();
  // The shift travels as the second payload byte.
  uint8_t payload[3] = {kImageCommand, static_cast<uint8_t>(shift), 0x00};
  FramedRequest request;
  request.payload = payload;
  request.capacity = sizeof payload;
  request.length = sizeof payload;
  // The frame type is whatever SetFrameType last set, 0 by default.
  request.type = frameType_;
  if (FramedWriteLocked(request) != static_cast<int>(sizeof payload)) return {};

  if (progress) progress->store(0.0);
  // timeoutMs_ serves as the inactivity limit, and progress is updated after every read that
  // brings bytes.
  const size_t got = static_cast<size_t>(
      CollectLocked(image.data(), static_cast<int>(expected), timeoutMs_, progress));
  // Only a complete picture stores exactly 1.0; a partial one keeps the last fraction
  // CollectLocked stored.
  if (got == expected) {
    if (progress) progress->store(1.0);
  } else if (got == 0) {
    return {};
  }
  return image;
}

}  // namespace devlink
