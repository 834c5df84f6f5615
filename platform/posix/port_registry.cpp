/*
 * Builds the list of serial ports, each numbered as COM<N>. When the COM directory variable is
 * set, its com<N> entries make up the whole list. Otherwise FromSystem merges three sources:
 * stable /dev links keep their own numbers, ttyS nodes with a UART take free numbers from 1, and
 * ttyUSB/ttyACM nodes take free numbers from 3 at the earliest. ListSerialPorts sorts by number,
 * and DevicePathForPort maps a number back to a device path.
 */
#include "platform/port_registry.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace platform {
namespace fs = std::filesystem;
namespace {

// Highest port number: ComNumber returns 0 above it and number assignment stops there.
constexpr int kMaxPort = 256;

// Number of the name "com<N>" (case-insensitive), or 0.
int ComNumber(std::string_view name) {
  // Needs at least one digit after the three letters.
  if (name.size() < 4) return 0;
  for (int i = 0; i < 3; ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != "com"[i]) return 0;
  }
  int n = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
    // Checked after each digit, so a long run of digits cannot overflow n; e.g. "com300" goes 3,
    // 30, 300 and returns 0.
    if (n > kMaxPort) return 0;
  }
  return n;
}

std::vector<PortEntry> FromComDir(const std::string& dir) {
  std::vector<PortEntry> ports;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    int n = ComNumber(entry.path().filename().string());
    // Names such as com0 or comX give 0 and are dropped; names that give the same number (com1,
    // COM1, com01) are all kept.
    if (n >= 1) ports.push_back({n, "COM" + std::to_string(n), entry.path().string()});
  }
  return ports;
}

// A /dev/ttyS node only counts when a UART answers behind it.
bool UartPresent(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on the modem lines.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  serial_struct info{};
  // A failed ioctl or a PORT_UNKNOWN type means no UART answers behind the node.
  bool present = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  ::close(fd);
  return present;
}

std::vector<std::string> DevNodes(std::string_view prefix) {
  std::vector<std::string> nodes;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/dev", ec)) {
    std::string name = entry.path().filename().string();
    // The bare prefix itself (e.g. "ttyS") is not a node of the series.
    if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size()) nodes.push_back(name);
  }
  // Natural order: ttyS2 before ttyS10.
  std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
    // Shorter names come first, so ttyS9 (5 characters) precedes ttyS10 (6); names of equal length
    // compare as text.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return nodes;
}

// The links /dev/velcon-COM<N> that the udev rule printed by "velcon-cli doctor" makes: the
// device behind one is COM<N>, whatever its kernel name.
std::vector<PortEntry> StableLinks() {
  std::vector<PortEntry> ports;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/dev", ec)) {
    const std::string name = entry.path().filename().string();
    const std::string_view prefix = "velcon-";
    if (name.rfind(prefix, 0) != 0) continue;
    const int n = ComNumber(std::string_view(name).substr(prefix.size()));
    // exists follows the link, so a link whose device has gone is skipped.
    if (n >= 1 && fs::exists(entry.path(), ec)) {
      ports.push_back({n, "COM" + std::to_string(n), entry.path().string()});
    }
  }
  return ports;
}

std::vector<PortEntry> FromSystem() {
  std::vector<PortEntry> ports = StableLinks();
  // Only the first linkCount entries are links; claimed checks those and not the ports appended
  // after them.
  const size_t linkCount = ports.size();
  // A device that a stable link names is not listed a second time under another number.
  auto claimed = [&ports, linkCount](const std::string& node) {
    std::error_code ec;
    for (size_t i = 0; i < linkCount; ++i) {
      // When equivalent fails it sets ec and returns false, so the node counts as unclaimed.
      if (fs::equivalent(ports[i].devicePath, node, ec)) return true;
    }
    return false;
  };
  // The next free number from n on, skipping those that stable links hold.
  auto freeFrom = [&ports](int n) {
    while (std::any_of(ports.begin(), ports.end(),
                       [n](const PortEntry& port) { return port.number == n; })) {
      ++n;
    }
    return n;
  };
  // E.g. links for COM1 and COM2 make the first UART COM3.
  int next = freeFrom(1);
  for (const auto& name : DevNodes("ttyS")) {
    std::string path = "/dev/" + name;
    // Once the numbers pass kMaxPort, no more UARTs are added.
    if (next <= kMaxPort && !claimed(path) && UartPresent(path)) {
      ports.push_back({next, "COM" + std::to_string(next), path});
      next = freeFrom(next + 1);
    }
  }
  // USB and ACM adapters start no lower than COM3: with no UARTs next goes from 1 to 3, and if
  // UARTs took COM1..COM4 next stays 5.
  next = freeFrom(std::max(next, 3));
  for (const char* prefix : {"ttyUSB", "ttyACM"}) {
    for (const auto& name : DevNodes(prefix)) {
      if (next > kMaxPort) break;
      const std::string path = "/dev/" + name;
      if (claimed(path)) continue;
      ports.push_back({next, "COM" + std::to_string(next), path});
      next = freeFrom(next + 1);
    }
  }
  return ports;
}

}  // namespace

std::vector<PortEntry> ListSerialPorts() {
  const char* dir = std::getenv("VELCON_COM_DIR");
  // A set directory replaces discovery entirely; the two are never merged.
  std::vector<PortEntry> ports = (dir && *dir) ? FromComDir(dir) : FromSystem();
  // stable_sort keeps directory order among entries with the same number.
  std::stable_sort(ports.begin(), ports.end(),
                   [](const PortEntry& a, const PortEntry& b) { return a.number < b.number; });
  return ports;
}

std::vector<std::string> SerialPortNames() {
  std::vector<std::string> names;
  for (const auto& port : ListSerialPorts()) names.push_back(port.name);
  return names;
}

std::string DevicePathForPort(int number) {
  const char* dir = std::getenv("VELCON_COM_DIR");
  if (dir && *dir) {
    // Direct lookup keeps opening a port cheap when the directory is large.
    if (number < 1 || number > kMaxPort) return {};
    fs::path p = fs::path(dir) / ("com" + std::to_string(number));
    std::error_code ec;
    // symlink_status checks the entry itself, so a link counts as present even if its target is
    // missing.
    return fs::exists(fs::symlink_status(p, ec)) ? p.string() : std::string{};
  }
  // Without the directory this runs full discovery, including opening each ttyS node.
  for (const auto& port : ListSerialPorts()) {
    if (port.number == number) return port.devicePath;
  }
  return {};
}

}  // namespace platform
