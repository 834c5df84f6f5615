#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace sim {

// The device's bytes on their way to the host. Holds them back for a delay, spreads them at a
// line rate when pacing, and hands them to a writer that may take only part (a full pty buffer).
class OutputQueue {
 public:
  // Writes up to count bytes without blocking; returns how many were taken, negative on error.
  using Writer = std::function<long(const uint8_t* data, size_t count)>;

  void Push(const uint8_t* data, size_t count, uint64_t notBeforeUs);
  // bytesPerSecond 0: no pacing.
  void SetRate(double bytesPerSecond) { bytesPerSecond_ = bytesPerSecond; }
  // Writes what is due at nowUs. Returns false when the writer failed.
  bool Pump(uint64_t nowUs, const Writer& write);
  void Clear();
  bool Empty() const { return chunks_.empty(); }
  // Microseconds from nowUs until the next byte is due (0: now); only meaningful when not empty.
  uint64_t WaitUs(uint64_t nowUs) const;
  size_t PendingBytes() const { return pending_; }

 private:
  struct Chunk {
    std::vector<uint8_t> bytes;
    size_t sent = 0;
    uint64_t notBeforeUs = 0;
  };
  // Bytes the line allows by nowUs in the current paced burst.
  uint64_t Allowance(uint64_t nowUs) const;

  std::deque<Chunk> chunks_;
  size_t pending_ = 0;
  double bytesPerSecond_ = 0;
  uint64_t burstStartUs_ = 0;
  uint64_t burstSent_ = 0;
  bool inBurst_ = false;
};

}  // namespace sim
