#pragma once

#include <string>

// The record of an upgrade in progress, one file per port beside the settings. It is written
// when an upgrade starts and at every part, and removed when the upgrade ends well, so that a
// device left in its boot loader (cable pulled, power cut, STOP) can be flashed again with the
// right protocol for its engine even though the boot loader does not say which engine it is.
namespace flasher {

struct UpgradeRecord {
  int port = 0;  // 0 = data pipe
  std::string engine;
  std::string product;  // the product chosen, when one was
  std::string firmwarePath;
  std::string protocol;  // "loader", "packet" or "bulk"
  int part = 0;          // index of the part being sent
  int parts = 0;
  std::string partType;
  int bytesSent = 0;  // of the part being sent, when the record was last written
};

// "UpgradeRecord-COM<N>.ini" (or "UpgradeRecord-USB.ini") in the folder of the settings file.
std::string UpgradeRecordPath(const std::string& settingsPath, int port);

// Written through a temporary file and a rename: a reader sees the old record or the new one.
bool SaveUpgradeRecord(const std::string& path, const UpgradeRecord& record);
// False when there is no record or it names no engine.
bool LoadUpgradeRecord(const std::string& path, UpgradeRecord* record);
void ClearUpgradeRecord(const std::string& path);

}  // namespace flasher
