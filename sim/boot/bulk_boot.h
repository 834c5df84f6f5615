#pragma once

#include <vector>

#include "sim/boot/boot_machine.h"

namespace sim::boot {

// The boot loader of the bulk upgrade, entered by "~UpgradeV1.0~": '<', the 17-byte parameter
// packet, three stage acknowledgements, CRC-32 frames each acknowledged, then configuration
// ('$' ... ACK).
class BulkBoot : public BootMachine {
 public:
  explicit BulkBoot(ByteSink& out);
  void OnBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out) override;

 private:
  enum class Step { kStarting, kParameters, kStages, kFrames, kBusy, kDead };
  void OnParameters(ByteSink& out);
  void OnFrame(ByteSink& out);

  Step step_ = Step::kStarting;
  std::vector<uint8_t> buffer_;
  uint32_t dataLength_ = 0;
  uint32_t frameSize_ = 0;
  int frameIndex_ = 0;
  std::vector<uint8_t> image_;
};

}  // namespace sim::boot
