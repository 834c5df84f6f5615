// Burnwell's remembered device and file: any settings file loads without harm; what was loaded,
// saved and loaded again is the same, and saving keeps the file's other sections.

#include "flasher/settings_text.h"
#include "flasher/upgrade_settings.h"
#include "fuzz_support.h"

namespace {

// Equality over the five remembered fields only.
bool Same(const flasher::UpgradeSettings& a, const flasher::UpgradeSettings& b) {
  return a.port == b.port && a.baud == b.baud && a.hardwareName == b.hardwareName &&
         a.mirror == b.mirror && a.firmwareFile == b.firmwareFile;
}

// Parses the file as it is now on disk and returns OTHER/KEY, or "(none)" when that key is absent.
std::string OtherSection(const std::string& path) {
  const std::vector<uint8_t> bytes = fuzz::ReadFile(path);
  const flasher::SettingsText text(std::string(bytes.begin(), bytes.end()));
  std::string value;
  return text.GetString("OTHER", "KEY", &value, 100000) ? value : "(none)";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string path = fuzz::ScratchPath(flasher::kSettingsFileName);
  const std::string file = in.ConsumeRandomLengthString(4000);
  fuzz::WriteFile(path, reinterpret_cast<const uint8_t*>(file.data()), file.size());
  // The OTHER section is captured before any save, so both saves below are checked against the
  // file as it was first written.
  const std::string other = OtherSection(path);

  flasher::UpgradeSettings loaded;
  const int result = flasher::LoadSettings(path, &loaded);
  // For any text only these two results are allowed. kSettingsBadPort skips the round trip.
  FUZZ_CHECK(result == flasher::kSettingsLoaded || result == flasher::kSettingsBadPort,
             "unexpected load result");
  if (result == flasher::kSettingsLoaded) {
    FUZZ_CHECK(loaded.port >= 0 && loaded.port <= 256, "port outside 0..256 loaded");
    FUZZ_CHECK(loaded.hardwareName.size() <= flasher::kHardwareNameMax, "hardware name too long");
    FUZZ_CHECK(loaded.firmwareFile.size() <= flasher::kFirmwareFileMax, "file name too long");
    // Saving reports success with the same code that loading uses.
    FUZZ_CHECK(flasher::SaveSettings(path, loaded) == flasher::kSettingsLoaded, "save failed");
    flasher::UpgradeSettings again;
    FUZZ_CHECK(flasher::LoadSettings(path, &again) == flasher::kSettingsLoaded, "reload failed");
    FUZZ_CHECK(Same(loaded, again), "loaded, saved and loaded again differs");
    FUZZ_CHECK(OtherSection(path) == other, "saving changed another section");
  }

  // Settings as the window holds them, saved over the file and loaded back.
  flasher::UpgradeSettings chosen;
  // Every field is drawn within the bounds a load accepts, so the saved settings must read back
  // exactly.
  chosen.port = in.ConsumeIntegralInRange(0, 256);
  chosen.baud = in.ConsumeIntegralInRange(0, 0x7FFFFFFF);
  chosen.mirror = in.ConsumeIntegralInRange(0, 1);
  chosen.hardwareName = in.ConsumeRandomLengthString(flasher::kHardwareNameMax);
  chosen.firmwareFile = in.ConsumeRandomLengthString(flasher::kFirmwareFileMax);
  // This save goes over a file that may already have been rewritten above, and it must still leave
  // OTHER/KEY as it first was.
  FUZZ_CHECK(flasher::SaveSettings(path, chosen) == flasher::kSettingsLoaded, "save failed");
  flasher::UpgradeSettings back;
  FUZZ_CHECK(flasher::LoadSettings(path, &back) == flasher::kSettingsLoaded, "load failed");
  FUZZ_CHECK(Same(chosen, back), "saved settings read back differently");
  FUZZ_CHECK(OtherSection(path) == other, "saving changed another section");
  return 0;
}
