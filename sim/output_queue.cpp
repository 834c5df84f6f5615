#include "sim/output_queue.h"

#include <algorithm>
#include <cmath>

namespace sim {

void OutputQueue::Push(const uint8_t* data, size_t count, uint64_t notBeforeUs) {
  if (count == 0) return;
  Chunk c;
  c.bytes.assign(data, data + count);
  c.notBeforeUs = notBeforeUs;
  chunks_.push_back(std::move(c));
  pending_ += count;
}

void OutputQueue::Clear() {
  chunks_.clear();
  pending_ = 0;
  inBurst_ = false;
}

uint64_t OutputQueue::Allowance(uint64_t nowUs) const {
  if (bytesPerSecond_ <= 0) return UINT64_MAX;
  // The first byte of a burst goes at once; each further one a character time later.
  const double elapsed = static_cast<double>(nowUs - burstStartUs_) / 1e6;
  const auto total = static_cast<uint64_t>(elapsed * bytesPerSecond_) + 1;
  return total > burstSent_ ? total - burstSent_ : 0;
}

uint64_t OutputQueue::WaitUs(uint64_t nowUs) const {
  if (chunks_.empty()) return 0;
  const Chunk& front = chunks_.front();
  if (front.notBeforeUs > nowUs) return front.notBeforeUs - nowUs;
  if (bytesPerSecond_ <= 0 || !inBurst_ || Allowance(nowUs) > 0) return 0;
  const double due = burstStartUs_ + static_cast<double>(burstSent_) * 1e6 / bytesPerSecond_;
  return due > static_cast<double>(nowUs) ? static_cast<uint64_t>(std::ceil(due - nowUs)) : 0;
}

bool OutputQueue::Pump(uint64_t nowUs, const Writer& write) {
  while (!chunks_.empty()) {
    Chunk& front = chunks_.front();
    if (front.notBeforeUs > nowUs) return true;
    if (!inBurst_) {
      inBurst_ = true;
      burstStartUs_ = std::max(nowUs, front.notBeforeUs);
      burstSent_ = 0;
    }
    const uint64_t allowed = Allowance(nowUs);
    if (allowed == 0) return true;
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(allowed, front.bytes.size() - front.sent));
    const long took = write(front.bytes.data() + front.sent, want);
    if (took < 0) return false;
    front.sent += static_cast<size_t>(took);
    pending_ -= static_cast<size_t>(took);
    burstSent_ += static_cast<uint64_t>(took);
    if (front.sent == front.bytes.size()) chunks_.pop_front();
    if (static_cast<size_t>(took) < want) return true;  // the host side is full for now
  }
  // A pause in the output ends the burst, so the next answer is timed from its own start.
  inBurst_ = false;
  return true;
}

}  // namespace sim
