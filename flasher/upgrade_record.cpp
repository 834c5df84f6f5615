/*
 * Stores an upgrade-in-progress record as a settings text in section UPGRADE, one file per port,
 * and reads it back or removes it. Saving builds a fresh text, so keys of an earlier file are not
 * kept. Loading reads each key on its own, so a missing key keeps its default.
 */
#include "flasher/upgrade_record.h"

#include <filesystem>
#include <vector>

#include "flasher/settings_text.h"
#include "platform/files.h"

namespace flasher {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSection = "UPGRADE";
constexpr size_t kTextMax = 1024;

}  // namespace

std::string UpgradeRecordPath(const std::string& settingsPath, int port) {
  // Port 0 gives UpgradeRecord-USB.ini; port 3 gives UpgradeRecord-COM3.ini.
  const std::string name =
      "UpgradeRecord-" + (port == 0 ? std::string("USB") : "COM" + std::to_string(port)) + ".ini";
  return (fs::path(settingsPath).parent_path() / name).string();
}

bool SaveUpgradeRecord(const std::string& path, const UpgradeRecord& r) {
  SettingsText text;
  // The && chain stops at the first key that fails.
  const bool ok =
      text.PutNumber(kSection, "PORT", r.port) && text.PutString(kSection, "ENGINE", r.engine) &&
      text.PutString(kSection, "PRODUCT", r.product) &&
      text.PutString(kSection, "FILE", r.firmwarePath) &&
      text.PutString(kSection, "PROTOCOL", r.protocol) &&
      text.PutNumber(kSection, "PART", r.part) && text.PutNumber(kSection, "PARTS", r.parts) &&
      text.PutString(kSection, "PARTTYPE", r.partType) &&
      text.PutNumber(kSection, "BYTESSENT", r.bytesSent);
  // Nothing is written unless every key was put.
  return ok && platform::WriteFileAtomic(path, text.Text());
}

bool LoadUpgradeRecord(const std::string& path, UpgradeRecord* r) {
  *r = UpgradeRecord{};
  std::vector<uint8_t> bytes;
  std::error_code ec;
  // A missing or unreadable file gives false, with the record already reset to defaults.
  if (!fs::exists(path, ec) || !platform::ReadWholeFile(path, &bytes, nullptr, 64 * 1024))
    return false;
  const SettingsText text(std::string(bytes.begin(), bytes.end()));
  text.GetNumber(kSection, "PORT", &r->port);
  text.GetString(kSection, "ENGINE", &r->engine, kTextMax);
  text.GetString(kSection, "PRODUCT", &r->product, kTextMax);
  text.GetString(kSection, "FILE", &r->firmwarePath, kTextMax);
  text.GetString(kSection, "PROTOCOL", &r->protocol, kTextMax);
  text.GetNumber(kSection, "PART", &r->part);
  text.GetNumber(kSection, "PARTS", &r->parts);
  text.GetString(kSection, "PARTTYPE", &r->partType, kTextMax);
  text.GetNumber(kSection, "BYTESSENT", &r->bytesSent);
  // Only the engine decides the result: numbers and other texts may be missing, but an empty
  // engine counts as no record.
  return !r->engine.empty();
}

void ClearUpgradeRecord(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace flasher
