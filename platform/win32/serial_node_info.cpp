#include "platform/serial_node_info.h"

#include <windows.h>
// The process list needs the types of windows.h first.
#include <tlhelp32.h>

#include "platform/win32/wide.h"

namespace platform {
namespace {

// Opens the port as the programs do (exclusively); the system's error code when that fails.
DWORD TrialOpen(const std::string& devicePath) {
  HANDLE port = ::CreateFileW(win32::Widen(devicePath).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (port == INVALID_HANDLE_VALUE) return ::GetLastError();
  ::CloseHandle(port);
  return ERROR_SUCCESS;
}

}  // namespace

// Windows names a port by its COM name alone; there is no node, group or USB identity to show
// without the device-setup library, so only what an open tells is filled in.
SerialNodeInfo DescribeSerialNode(const std::string& devicePath, const SystemRoots&) {
  SerialNodeInfo info;
  info.node = devicePath;
  const DWORD code = TrialOpen(devicePath);
  info.exists = code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
  info.mayOpen = code == ERROR_SUCCESS;
  if (!info.mayOpen) info.openError = win32::ErrorText(code);
  return info;
}

bool PortBusy(const std::string& devicePath) {
  const DWORD code = TrialOpen(devicePath);
  return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
}

bool ProcessRunning(const std::string& name) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !found;
       more = ::Process32NextW(snapshot, &entry)) {
    std::string exe = win32::Narrow(entry.szExeFile);
    if (exe.size() > 4 && _stricmp(exe.c_str() + exe.size() - 4, ".exe") == 0) {
      exe.resize(exe.size() - 4);
    }
    found = _stricmp(exe.c_str(), name.c_str()) == 0;
  }
  ::CloseHandle(snapshot);
  return found;
}

bool IsLocalSocket(const std::string&) {
  return false;  // the data pipe reaches its server over TCP on Windows
}

}  // namespace platform
