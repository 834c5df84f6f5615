/*
 * Resolves where the settings file and the trace live. Both go in the working directory when it
 * holds a regular sysConf.txt; otherwise they go in per-user config and state folders from the
 * platform layer.
 */
#include "link/velcon_files.h"

#include <filesystem>

#include "platform/paths.h"

namespace devlink {
namespace {

std::string InWorkingDir(const char* name) {
  return std::string("./") + name;
}

std::string InUserDir(const std::string& dir, const char* name) {
  // An empty user folder falls back to the working directory.
  return dir.empty() ? InWorkingDir(name) : dir + "/" + name;
}

}  // namespace

bool WorkingDirHoldsSysConf() {
  std::error_code ec;
  return std::filesystem::is_regular_file(InWorkingDir(kSysConfName), ec);
}

std::string SysConfPath() {
  if (WorkingDirHoldsSysConf()) return InWorkingDir(kSysConfName);
  return InUserDir(platform::UserConfigDir(kVelconAppFolder), kSysConfName);
}

std::string IOLogPath() {
  if (WorkingDirHoldsSysConf()) return InWorkingDir(kIOLogName);
  return InUserDir(platform::UserStateDir(kVelconAppFolder), kIOLogName);
}

std::string VelconStatePath(const std::string& name) {
  const std::string dir = platform::UserStateDir(kVelconAppFolder);
  // Unlike the two paths above, this has no fallback: an empty folder gives an empty path.
  return dir.empty() ? std::string() : dir + "/" + name;
}

}  // namespace devlink
