/*
 * Keeps a device's configuration as read in timestamped files under a per-device folder of the
 * user state directory, lists those files, and trims the oldest. ReadAndBackUp reads the device
 * into a scratch store, names the folder from the serial number just read, and hands off to
 * WriteBackup. WriteBackup reverts a copy to its as-read values, builds the configuration image,
 * picks an unused name, writes the file atomically and prunes. Pruning and listing both rely on
 * BackupFiles sorting by name, which the fixed-width UTC stamps turn into oldest first.
 */
#include "params/backups.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "params/catalogue.h"
#include "params/config_file.h"
#include "params/job_control.h"
#include "params/read_job.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace params {
namespace {

namespace fs = std::filesystem;

constexpr const char* kApp = "Velcon";
constexpr const char* kBackupsDir = "backups";

// "2026-12-13T05-55-33.123Z": sorts as it was made and holds no character a file system refuses.
std::string UtcStamp() {
  using namespace std::chrono;
  // Casting to milliseconds makes subseconds() count milliseconds, which fills the %03d field, and
  // floor<days> splits the date from the time of day.
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d-%02d-%02d.%03dZ", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                int(time.minutes().count()), int(time.seconds().count()),
                int(time.subseconds().count()));
  return text;
}

// The stem of a backup's name back as people read a time.
std::string TimeOfStem(const std::string& stem) {
  // 2026-12-13T05-55-33.123Z[-N]
  if (stem.size() < 24 || stem[10] != 'T') return stem;
  // Works by fixed positions: "2026-12-13T05-55-33.123Z-2" gives "2026-12-13 05:55:33.123 UTC", so
  // the "Z" and any "-N" fall away, and stems of another shape come back unchanged.
  return stem.substr(0, 10) + " " + stem.substr(11, 2) + ":" + stem.substr(14, 2) + ":" +
         stem.substr(17, 6) + " UTC";
}

std::vector<fs::path> BackupFiles(const std::string& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // The error_code overloads turn a missing or unreadable folder into an empty or shortened list
  // instead of an exception.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() == kBackupExtension && it->is_regular_file(ec)) files.push_back(p);
  }
  // Oldest first: the stems sort by time, and a same-millisecond "-N" after its first.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return a.stem().string() < b.stem().string();
  });
  return files;
}

}  // namespace

// Trailing spaces are trimmed, then every character outside 0-9, A-Z, a-z, '-', '_' and '.'
// becomes '_', so "AB 12/3  " gives "AB_12_3"; "." and ".." get a leading '_' so the name cannot
// mean the folder itself or its parent.
std::string BackupDeviceName(const ParameterStore& store, const std::string& linkName) {
  const ParamDef* serialDef = FindParam("device.serial_number");
  std::string serial = serialDef ? store.GetTextAsRead(*serialDef) : std::string();
  while (!serial.empty() && serial.back() == ' ') serial.pop_back();
  if (serial.empty()) return "unknown-" + linkName;
  for (char& c : serial) {
    const bool safe = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      c == '-' || c == '_' || c == '.';
    if (!safe) c = '_';
  }
  if (serial == "." || serial == "..") serial = "_" + serial;
  return serial;
}

std::string BackupFolder(const std::string& deviceName) {
  const std::string state = platform::UserStateDir(kApp);
  if (state.empty()) return {};
  return state + "/" + kBackupsDir + "/" + deviceName;
}

BackupResult WriteBackup(const ParameterStore& store, const std::string& deviceName) {
  BackupResult result;
  const std::string folder = BackupFolder(deviceName);
  if (folder.empty()) {
    result.error = "no state folder ($XDG_STATE_HOME/Velcon) can be made";
    return result;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    result.error = "cannot make " + folder + ": " + ec.message();
    return result;
  }
  // store is const and may hold edits; copying it and calling RevertAll keeps only the values as
  // read for the image.
  ParameterStore asRead;
  asRead.CopyBlocksFrom(store);
  asRead.RevertAll();
  const std::vector<uint8_t> image = BuildConfigImage(asRead);
  const std::string stem = UtcStamp();
  std::string path = folder + "/" + stem + kBackupExtension;
  // A name already taken in the same millisecond gets "-2", then "-3", and so on until one is
  // free.
  for (int n = 2; fs::exists(path, ec); ++n)
    path = folder + "/" + stem + "-" + std::to_string(n) + kBackupExtension;
  std::string error;
  if (!platform::WriteFileAtomic(path, image.data(), image.size(), &error)) {
    result.error = "cannot write " + path + ": " + error;
    return result;
  }
  std::vector<fs::path> files = BackupFiles(folder);
  // Keeps the last kBackupsKept entries of the oldest-first list: with 23 files and 20 kept, files
  // 0 to 2 are removed. Removal failures are ignored.
  for (size_t i = 0; i + kBackupsKept < files.size(); ++i) fs::remove(files[i], ec);
  result.ok = true;
  result.path = path;
  return result;
}

std::vector<BackupEntry> ListBackups(const std::string& deviceName) {
  std::vector<BackupEntry> list;
  const std::string folder = BackupFolder(deviceName);
  if (folder.empty()) return list;
  std::vector<fs::path> files = BackupFiles(folder);
  // Walks the list in reverse to give newest first.
  for (auto it = files.rbegin(); it != files.rend(); ++it)
    list.push_back({it->string(), TimeOfStem(it->stem().string())});
  return list;
}

BackupResult ReadAndBackUp(const ParameterStore& known, const std::string& linkName,
                           devlink::CCommandTransport& transport, devlink::IOLog* log,
                           const JobControl& control, ParameterStore* device) {
  // Starts from known's blocks reverted to as-read, so anything no query reports keeps known's
  // as-read values. Any unanswered query stops the job before a file is written, and the folder
  // name comes from the serial number just read.
  device->CopyBlocksFrom(known);
  device->RevertAll();
  const ReadResult read = ReadEverything(*device, transport, log, control);
  if (!read.done || !read.unanswered.empty()) {
    BackupResult result;
    result.error = "the device's configuration could not be read whole";
    return result;
  }
  return WriteBackup(*device, BackupDeviceName(*device, linkName));
}

}  // namespace params
