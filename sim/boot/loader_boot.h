#pragma once

#include <vector>

#include "sim/boot/boot_machine.h"

namespace sim::boot {

// The boot loader of the loader upgrade: '<' to a probe, a 2048-byte RAM loader, the frame-size
// handshake, address and frame count echoed byte by byte, XOR-checked frames, then erase ('$'
// ... '%') and programming ('@').
class LoaderBoot : public BootMachine {
 public:
  void OnBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out) override;

 private:
  enum class Step { kWaitProbe, kLoader, kHandshake, kEcho, kFrames, kBusy, kDead };
  void OnByte(uint8_t byte, ByteSink& out);
  void OnFrame(ByteSink& out);
  void StartProgramming();

  Step step_ = Step::kWaitProbe;
  int probesSeen_ = 0;
  std::vector<uint8_t> loader_;
  int frameSize_ = 14;
  int echoed_ = 0;  // address high, low, frames high, low
  int address_ = 0;
  int frames_ = 0;
  int frameIndex_ = 0;
  std::vector<uint8_t> image_;
};

}  // namespace sim::boot
