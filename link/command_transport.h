#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "link/device_link.h"
#include "link/framed_request.h"
#include "link/link_lock.h"

namespace devlink {

// Every exchange with the device goes through one transport on one link. Operations return a byte
// count (0: nothing or failure) unless said otherwise, and take the caller's lock token (0: the
// caller does not hold the lock; see CLinkLock::Use). Waiting for bytes blocks in the operating
// system for the time that is left; nothing is retried here.
class CCommandTransport : public CLinkLock {
 public:
  static constexpr int kDefaultTimeoutMs = 2000;
  static constexpr int kDrainChunk = 1024;
  static constexpr int kFramedProbeAnswerMs = 500;
  static constexpr int kRawAnswerInactivityMs = 100;
  static constexpr int kFramedProbeResult = 3;

  CCommandTransport() = default;
  ~CCommandTransport() override = default;

  void SetLink(CDeviceLink* link) { link_ = link; }
  CDeviceLink* Link() const { return link_; }
  void SetTimeout(int ms) { timeoutMs_ = ms; }
  int Timeout() const { return timeoutMs_; }
  void SetFrameType(uint8_t type) { frameType_ = type; }
  uint8_t FrameType() const { return frameType_; }
  bool IsLinkOpen() const;

  // Discards pending input, 1024 bytes at a time, until a read brings nothing or the time-out
  // has passed. Returns the bytes discarded.
  int Drain(uint32_t token);
  // Discards what the driver already holds in its input queue (no reads).
  void FlushInput(uint32_t token);
  // Collects up to count bytes; stops at the count or when nothing has arrived for inactivityMs.
  int ReadExact(uint8_t* buffer, int count, int inactivityMs, uint32_t token);
  // One link read, no waiting.
  int ReadOnce(uint8_t* buffer, int count, uint32_t token);
  // One link write.
  int WriteBytes(const uint8_t* buffer, int count, uint32_t token);
  // Sends one frame (0x7E, type, LEN, payload, checksum). Returns the payload length and sets
  // request.sent when the whole frame went out; 0 for a payload over 2000 bytes (nothing sent).
  int FramedWrite(FramedRequest& request, uint32_t token);
  // As ReadExact: returns as soon as count bytes are in.
  int ReadUpTo(uint8_t* buffer, int count, int inactivityMs, uint32_t token);
  // '?' answered by '!' within the time-out: 1, otherwise 0.
  int Handshake(uint32_t token);

  // Framed probe (type 1, "1000" and four NULs) answered by ACK: 3, otherwise 0.
  virtual int FramedProbe(uint32_t token);
  // Write the frame, then read the answer into the payload buffer. Returns the answer length.
  virtual int FramedTransaction(FramedRequest& request, uint32_t token);
  // Write the bytes, then read the answer into the same buffer. Returns the answer length.
  virtual int RawTransaction(RawRequest& request, uint32_t token);

  // One picture upload. width and height come in at full size and go out divided by 2^shift.
  // Returns width x height bytes (a partial picture keeps its unfilled tail at 0), or an empty
  // vector when refused or nothing arrived. *progress (if given) follows received / expected and
  // is exactly 1.0 only for a complete picture.
  std::vector<uint8_t> ReadImage(int* width, int* height, int shift, std::atomic<double>* progress,
                                 uint32_t token);

 private:
  // The lock-free bodies, run while the caller's use of the lock is settled.
  int DrainLocked();
  // Reads until count bytes are in or nothing came for inactivityMs; *progress follows the share
  // received.
  int CollectLocked(uint8_t* buffer, int count, int inactivityMs,
                    std::atomic<double>* progress = nullptr);
  int FramedWriteLocked(FramedRequest& request);

  CDeviceLink* link_ = nullptr;
  int timeoutMs_ = kDefaultTimeoutMs;
  uint8_t frameType_ = 0;
};

}  // namespace devlink
