#include "platform/port_registry.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/win32/serial_comm.h"
#include "platform/win32/wide.h"

namespace platform {
namespace win32 {
namespace {

constexpr int kMaxPort = 256;

std::atomic<SerialCommSource> g_source{nullptr};

// The number of a registry name: the digits after "COM" up to the first other character
// ("COM12a" is 12), or 0.
int ComNumber(const std::string& name) {
  if (name.compare(0, 3, "COM") != 0) return 0;
  int n = 0;
  for (size_t i = 3; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    n = n * 10 + (name[i] - '0');
    if (n > kMaxPort) return 0;
  }
  return n;
}

}  // namespace

std::vector<std::string> ReadSerialCommNames() {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return names;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t valueName[256];
    DWORD nameLength = 256;
    wchar_t data[128] = {};
    DWORD dataBytes = sizeof data - sizeof(wchar_t);  // room for a closing zero
    DWORD type = 0;
    const LONG result = ::RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type,
                                        reinterpret_cast<BYTE*>(data), &dataBytes);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) break;
    // A value with an overlong name or data is not a port name; the next one may be.
    if (result == ERROR_SUCCESS && type == REG_SZ) {
      names.push_back(Narrow(std::wstring(data, dataBytes / sizeof(wchar_t)).c_str()));
    }
  }
  ::RegCloseKey(key);
  return names;
}

void SetSerialCommSource(SerialCommSource source) {
  g_source = source;
}

std::vector<PortEntry> PortsFromNames(const std::vector<std::string>& names) {
  std::vector<PortEntry> ports;
  for (const auto& name : names) {
    const int n = ComNumber(name);
    const bool known = std::any_of(ports.begin(), ports.end(),
                                   [n](const PortEntry& port) { return port.number == n; });
    if (n >= 1 && !known) ports.push_back({n, "COM" + std::to_string(n), ComDevicePath(n)});
  }
  std::sort(ports.begin(), ports.end(),
            [](const PortEntry& a, const PortEntry& b) { return a.number < b.number; });
  return ports;
}

std::string ComDevicePath(int number) {
  return "\\\\.\\COM" + std::to_string(number);
}

}  // namespace win32

std::vector<std::string> SerialPortNames() {
  const win32::SerialCommSource source = win32::g_source;
  return source != nullptr ? source() : win32::ReadSerialCommNames();
}

std::vector<PortEntry> ListSerialPorts() {
  return win32::PortsFromNames(SerialPortNames());
}

// Any port number opens by its name; whether a device is behind it shows when it is opened.
std::string DevicePathForPort(int number) {
  if (number < 1 || number > win32::kMaxPort) return {};
  return win32::ComDevicePath(number);
}

}  // namespace platform
