/*
 * Finds, loads and saves the flasher's remembered device settings in one section of a settings
 * text. The path comes from an environment folder, the executable's folder or the user's
 * configuration folder. Loading needs a valid COMPORT before the other keys are read. Saving
 * starts from the existing file's text, so its other sections survive, and writes it back
 * atomically.
 */
#include "flasher/upgrade_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "flasher/settings_text.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace flasher {
namespace fs = std::filesystem;
namespace {

// Tests writability by creating and then removing a probe file; a failed remove is ignored.
bool FolderWritable(const fs::path& dir) {
  const fs::path probe = dir / ".burnwell-write-test";
  {
    std::ofstream out(probe);
    if (!out) return false;
  }
  std::error_code ec;
  fs::remove(probe, ec);
  return true;
}

}  // namespace

std::string DefaultSettingsPath() {
  // A folder chosen by the caller (tests, several installations side by side) comes first.
  if (const char* dir = std::getenv("BURNWELL_SETTINGS_DIR"); dir != nullptr && *dir != '\0')
    return (fs::path(dir) / kSettingsFileName).string();
  const fs::path exeDir = platform::ExecutableDir();
  // An existing settings file beside the executable is used even when that folder cannot be
  // written.
  if (fs::exists(exeDir / kSettingsFileName) || FolderWritable(exeDir))
    return (exeDir / kSettingsFileName).string();
  const std::string config = platform::UserConfigDir("Burnwell");
  return (fs::path(config.empty() ? "." : config) / kSettingsFileName).string();
}

int LoadSettings(const std::string& path, UpgradeSettings* settings) {
  std::vector<uint8_t> bytes;
  if (!fs::exists(path) || !platform::ReadWholeFile(path, &bytes)) return kSettingsNoFile;
  const SettingsText text(std::string(bytes.begin(), bytes.end()));
  int port = 0;
  // Ports 0 to 256 are accepted. For example, -1 or 300 returns kSettingsBadPort with the settings
  // untouched.
  if (!text.GetNumber(kSettingsSection, "COMPORT", &port) || port < 0 || port > 256)
    return kSettingsBadPort;
  settings->port = port;
  // A malformed or missing key leaves its field as it was (zero after clearing).
  text.GetNumber(kSettingsSection, "Baudrate", &settings->baud);
  text.GetNumber(kSettingsSection, "Mirror", &settings->mirror);
  text.GetString(kSettingsSection, "HARDNAME", &settings->hardwareName, kHardwareNameMax);
  text.GetString(kSettingsSection, "FILE", &settings->firmwareFile, kFirmwareFileMax);
  return kSettingsLoaded;
}

int SaveSettings(const std::string& path, const UpgradeSettings& settings) {
  std::vector<uint8_t> bytes;
  // A missing file starts from empty text. A file that exists but cannot be read stops the save
  // instead of being replaced by these keys alone.
  if (fs::exists(path) && !platform::ReadWholeFile(path, &bytes)) return kSettingsNoFile;
  SettingsText text(std::string(bytes.begin(), bytes.end()));
  const bool ok =
      text.PutNumber(kSettingsSection, "COMPORT", settings.port) &&
      text.PutNumber(kSettingsSection, "Baudrate", settings.baud) &&
      text.PutNumber(kSettingsSection, "Mirror", settings.mirror) &&
      text.PutString(kSettingsSection, "HARDNAME",
                     settings.hardwareName.substr(0, kHardwareNameMax)) &&
      text.PutString(kSettingsSection, "FILE", settings.firmwareFile.substr(0, kFirmwareFileMax));
  if (!ok) return kSettingsKeyFailed;
  return platform::WriteFileAtomic(path, text.Text()) ? kSettingsLoaded : kSettingsNoFile;
}

}  // namespace flasher
