#pragma once

#include <string>

// The flasher's remembered device and file ("vKitUpgrade_cfg.ini", section "LAST_DEVICE").
namespace flasher {

struct UpgradeSettings {
  int port = 0;  // 0 = data pipe, n = COM port n (0..256)
  int baud = 0;
  std::string hardwareName;  // engine name of the selected product, at most 100 bytes
  int mirror = 0;
  std::string firmwareFile;  // at most 1024 bytes
};

enum SettingsResult : int {
  kSettingsNoFile = 100,
  kSettingsKeyFailed = 111,
  kSettingsLoaded = 120,  // also: saved
  kSettingsBadPort = 130,
};

constexpr const char* kSettingsFileName = "vKitUpgrade_cfg.ini";
constexpr const char* kSettingsSection = "LAST_DEVICE";
constexpr size_t kHardwareNameMax = 100;
constexpr size_t kFirmwareFileMax = 1024;

// In $BURNWELL_SETTINGS_DIR when set; else beside the executable when that folder is writable,
// else the user's configuration folder.
std::string DefaultSettingsPath();

// 100 no file, 120 loaded, 130 COMPORT missing or outside 0..256 (nothing else read then).
int LoadSettings(const std::string& path, UpgradeSettings* settings);
// 120 written, 111 a key failed, 100 the file could not be written. Keeps the file's other
// sections and keys; writes through a temporary file so a failure leaves the old file whole.
int SaveSettings(const std::string& path, const UpgradeSettings& settings);

}  // namespace flasher
