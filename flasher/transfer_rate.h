#pragma once

#include <cstdint>
#include <string>

// Rate and time left of a part's transfer, from the bytes the device has acknowledged so far.
namespace flasher {

class TransferRate {
 public:
  // Called with the part index, its acknowledged bytes and length, and the time in ms. A new
  // part, or bytes going backwards (a new run), starts the measurement again.
  void Update(int part, int bytesSent, int dataLength, uint64_t nowMs);
  // Bytes per second since the first byte of the part was acknowledged; 0 before a rate is known.
  int BytesPerSecond() const { return rate_; }
  // Seconds left at that rate; -1 while unknown.
  int SecondsLeft() const { return secondsLeft_; }

 private:
  int part_ = -1;
  int startBytes_ = 0;
  int lastBytes_ = 0;
  uint64_t startMs_ = 0;
  int rate_ = 0;
  int secondsLeft_ = -1;
};

// "11264 B/s, 23 s left" (the time left only once it is known); empty before a rate is known.
std::string RateText(int bytesPerSecond, int secondsLeft);

}  // namespace flasher
