#pragma once

#include <vector>

#include "flasher/kit_ugd.h"

namespace flasher {

// Bulk upgrade: the "~UpgradeV1.0~" request, a parameter packet, and large CRC-32 frames each
// acknowledged by the device.
class CvKitOVUgdUSBV1 : public CvKitUgd {
 public:
  using CvKitUgd::CvKitUgd;
  int RunBulkUpgrade() override;

 private:
  int Run();
  int Connect();
  int SendFrames(const std::vector<uint8_t>& data);
  int WaitConfiguration();
};

// The 17-byte parameter packet and one data frame (with its padding byte when the frame would be
// a multiple of 32 bytes long).
std::vector<uint8_t> BulkParameterPacket(uint32_t dataLength, uint32_t frameSize);
std::vector<uint8_t> BulkDataFrame(const uint8_t* data, size_t count);

}  // namespace flasher
