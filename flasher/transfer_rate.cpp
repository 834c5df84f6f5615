/*
 * Measures a part's transfer rate from acknowledged byte counts and the time, and formats it as
 * text. Update starts over on a new part, on falling counts, or on the first acknowledged byte. It
 * computes a rate only after at least 500 ms and some progress.
 */
#include "flasher/transfer_rate.h"

namespace flasher {
namespace {

// Shorter spans give rates that jump with every frame.
constexpr uint64_t kMinSpanMs = 500;

}  // namespace

void TransferRate::Update(int part, int bytesSent, int dataLength, uint64_t nowMs) {
  // startMs_ stays 0 while no byte is acknowledged. The first call with bytes above 0 starts the
  // clock from that count.
  if (part != part_ || bytesSent < lastBytes_ || (bytesSent > 0 && startMs_ == 0)) {
    part_ = part;
    startBytes_ = bytesSent;
    startMs_ = bytesSent > 0 ? nowMs : 0;
    rate_ = 0;
    secondsLeft_ = -1;
  }
  lastBytes_ = bytesSent;
  if (startMs_ == 0 || nowMs < startMs_ + kMinSpanMs || bytesSent <= startBytes_) return;
  const uint64_t spanMs = nowMs - startMs_;
  // For example, 5632 bytes over 500 ms give 11264 B/s. With 260000 bytes left, the rounded-up
  // time is 24 s.
  rate_ = static_cast<int>(static_cast<uint64_t>(bytesSent - startBytes_) * 1000 / spanMs);
  if (rate_ > 0 && dataLength >= bytesSent)
    secondsLeft_ =
        static_cast<int>((static_cast<int64_t>(dataLength) - bytesSent + rate_ - 1) / rate_);
}

std::string RateText(int bytesPerSecond, int secondsLeft) {
  if (bytesPerSecond <= 0) return "";
  std::string text = std::to_string(bytesPerSecond) + " B/s";
  if (secondsLeft >= 0) text += ", " + std::to_string(secondsLeft) + " s left";
  return text;
}

}  // namespace flasher
