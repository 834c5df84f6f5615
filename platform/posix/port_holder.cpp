/*
 * Finds another process that has a given device node open by walking /proc. Each entry whose name
 * is a positive number, other than this process, is checked by stat-ing every link under its fd
 * folder and comparing device and inode numbers with the node's. The first match is returned with
 * its pid and comm name. The result is nullopt when the node cannot be stat-ed, /proc cannot be
 * opened, or no process holds the node.
 */
#include "platform/port_holder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace platform {
namespace {

bool SameNode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

std::string ProcessName(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

bool HasNodeOpen(int pid, const struct stat& node) {
  const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = opendir(fdDir.c_str());
  if (!dir) return false;  // gone, or not ours to look at
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    // Skips "." and "..", which are not descriptors.
    if (entry->d_name[0] == '.') continue;
    struct stat target {};
    if (stat((fdDir + "/" + entry->d_name).c_str(), &target) == 0 && SameNode(target, node)) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

std::optional<PortHolder> FindPortHolder(const std::string& devicePath) {
  struct stat node {};
  if (stat(devicePath.c_str(), &node) != 0) return std::nullopt;
  DIR* proc = opendir("/proc");
  if (!proc) return std::nullopt;
  const int self = static_cast<int>(getpid());
  std::optional<PortHolder> holder;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // A name that is not wholly a positive number is not a process, and skipping self keeps our
    // own open descriptor from being reported.
    if (*end != '\0' || pid <= 0 || pid == self) continue;
    if (HasNodeOpen(static_cast<int>(pid), node)) {
      holder = PortHolder{static_cast<int>(pid), ProcessName(static_cast<int>(pid))};
      break;
    }
  }
  closedir(proc);
  return holder;
}

}  // namespace platform
