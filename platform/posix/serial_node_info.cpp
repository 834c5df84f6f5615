/*
 * Gathers diagnostics about a serial device node. DescribeSerialNode resolves the node, records
 * its group and whether this user may read and write it, then looks under roots.sys for the tty's
 * driver and the USB vendor and product ids above it, and under roots.dev for a serial/by-id link
 * that resolves to the same node. PortBusy, ProcessRunning and IsLocalSocket are separate probes
 * of lock state, /proc process names and socket files.
 */
#include "platform/serial_node_info.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {
namespace fs = std::filesystem;
namespace {

std::string FirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::canonical(path, ec);
  // Empty on any failure, which DescribeSerialNode takes to mean the node is missing.
  return ec ? std::string() : resolved.string();
}

// The USB device a tty hangs below: the nearest folder upwards holding idVendor and idProduct.
void FindUsbIds(const fs::path& deviceDir, SerialNodeInfo* info) {
  std::error_code ec;
  fs::path dir = fs::canonical(deviceDir, ec);
  if (ec) return;
  // Climbs at most 8 levels and stops at the root, where has_relative_path is false.
  for (int depth = 0; depth < 8 && dir.has_relative_path(); ++depth, dir = dir.parent_path()) {
    if (fs::exists(dir / "idVendor", ec) && fs::exists(dir / "idProduct", ec)) {
      info->usbVendor = FirstLine(dir / "idVendor");
      info->usbProduct = FirstLine(dir / "idProduct");
      return;
    }
  }
}

std::string GroupName(gid_t gid) {
  if (const group* entry = ::getgrgid(gid)) return entry->gr_name;
  // A gid with no group entry is reported as its number.
  return std::to_string(gid);
}

}  // namespace

SerialNodeInfo DescribeSerialNode(const std::string& devicePath, const SystemRoots& roots) {
  SerialNodeInfo info;
  info.node = Canonical(devicePath);
  info.exists = !info.node.empty();
  if (!info.exists) {
    // Keeps the path as given for display; the ENOENT text stands for any failure to resolve it.
    info.node = devicePath;
    info.openError = std::strerror(ENOENT);
    return info;
  }

  struct stat node {};
  if (::stat(info.node.c_str(), &node) == 0) info.group = GroupName(node.st_gid);
  // access checks with the real user and group ids of this process.
  if (::access(info.node.c_str(), R_OK | W_OK) == 0) {
    info.mayOpen = true;
  } else {
    info.openError = std::strerror(errno);
  }

  const std::string name = fs::path(info.node).filename().string();
  // sysfs is looked up by the resolved node's file name, e.g. /dev/ttyUSB0 gives
  // <sys>/class/tty/ttyUSB0/device.
  const fs::path device = fs::path(roots.sys) / "class/tty" / name / "device";
  std::error_code ec;
  if (fs::exists(device, ec)) {
    const fs::path driver = fs::read_symlink(device / "driver", ec);
    if (!ec) info.driver = driver.filename().string();
    FindUsbIds(device, &info);
  }

  // A missing by-id folder sets ec and leaves the loop with nothing to visit.
  for (const auto& entry : fs::directory_iterator(fs::path(roots.dev) / "serial/by-id", ec)) {
    if (Canonical(entry.path()) == info.node) {
      info.byId = entry.path().string();
      break;
    }
  }
  return info;
}

bool PortBusy(const std::string& devicePath) {
  const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // An open refused with EBUSY counts as busy; any other open error does not.
  if (fd < 0) return errno == EBUSY;
  // Busy when another descriptor holds the flock that SerialDevice::Open takes.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

bool ProcessRunning(const std::string& name) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    std::strtol(entry->d_name, &end, 10);
    // end == d_name rejects names that start with no digit at all.
    if (*end != '\0' || end == entry->d_name) continue;
    if (FirstLine(fs::path("/proc") / entry->d_name / "comm") == name) {
      found = true;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

bool IsLocalSocket(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace platform
