#pragma once

#include <string>
#include <vector>

#include "flasher/kit_ugd.h"

namespace flasher {

// Packet upgrade: CRC-32-protected command packets and data frames.
class CvKitOV3Ugd : public CvKitUgd {
 public:
  using CvKitUgd::CvKitUgd;

  int RunPacketUpgrade() override;
  void SetPartType(const std::string& type) override { partType_ = type; }

  void SetExitAfter(bool exitAfter) { exitAfter_ = exitAfter; }
  void SetLastPart(bool lastPart) { lastPart_ = lastPart; }
  void SetTargetFileName(const std::string& name) { targetFileName_ = name; }

  int BootType() const { return bootType_; }
  const std::string& OsVersion() const { return osVersion_; }
  const std::string& BootVersion() const { return bootVersion_; }
  const std::string& HardVersion() const { return hardVersion_; }

 private:
  int Run();
  int ChangeBaud();
  int IdentifyBootLoader();
  int SendPart();
  int WaitConfiguration();
  void SendCommand(const std::string& text);
  // Receives one answer packet into answer_; its length (LEN + 8) or a result code.
  int ReceiveAnswer();
  // Command sent and accepted ('0'); false otherwise.
  bool CommandExchange(const std::string& text);
  int Query(const std::string& text, std::string* answer);

  std::string partType_;
  std::string targetFileName_;
  int bootType_ = 3;
  bool exitAfter_ = false;
  bool lastPart_ = true;
  std::string osVersion_, bootVersion_, hardVersion_;
  std::vector<uint8_t> answer_;  // payload of the last answer packet
};

// A command packet: 0x02 0x05 LEN text, CRC-32 most significant byte first.
std::vector<uint8_t> CommandPacket(const std::string& text);

}  // namespace flasher
