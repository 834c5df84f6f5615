#pragma once

#include <string>
#include <vector>

#include "sim/boot/boot_machine.h"

namespace sim::boot {

// The boot loader of the packet upgrade: '<' to a probe, CRC-32 command packets answered by
// answer packets, CRC-32 data frames, then the configuration ('*' ... '^').
class PacketBoot : public BootMachine {
 public:
  explicit PacketBoot(int bootType) : bootType_(bootType) {}
  void OnBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out) override;

 private:
  enum class Step { kWaitProbe, kCommands, kFrames, kBusy, kDead };
  void OnCommandByte(uint8_t byte, ByteSink& out);
  void OnCommand(const std::string& text, ByteSink& out);
  void OnFrame(ByteSink& out);
  void Answer(const std::string& payload, ByteSink& out);
  void Configure();

  int bootType_;
  Step step_ = Step::kWaitProbe;
  std::vector<uint8_t> packet_;
  int dataLength_ = 0;
  int frames_ = 0;
  int frameSize_ = 0;
  long long address_ = -1;
  std::string fileType_, fileName_, baudCommand_;
  int frameIndex_ = 0;
  std::vector<uint8_t> image_;
};

}  // namespace sim::boot
