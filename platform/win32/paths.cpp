#include "platform/paths.h"

#include <windows.h>

#include <filesystem>
#include <mutex>

#include "platform/win32/wide.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

std::mutex g_tempMutex;
std::wstring g_tempDir;

// <%variable%>\<app>, created; empty when the variable is unset or the folder cannot be made.
std::string UserDir(const wchar_t* variable, const std::string& app, bool create) {
  const std::string base = win32::EnvironmentValue(variable);
  if (base.empty()) return {};
  const fs::path dir = fs::path(win32::Widen(base)) / win32::Widen(app);
  if (create) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return {};
  }
  return win32::Narrow(dir.wstring());
}

}  // namespace

std::string ExecutableDir() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return ".";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // a long path: try again with more room
  }
  return win32::Narrow(fs::path(path).parent_path().wstring());
}

std::string ProgramBesideThis(const std::string& name) {
  // CreateProcessW adds no ending to the program it is given.
  return ExecutableDir() + "\\" + name + ".exe";
}

std::string PrivateTempDir() {
  std::lock_guard<std::mutex> lock(g_tempMutex);
  if (g_tempDir.empty()) {
    wchar_t base[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, base);
    if (n == 0 || n > MAX_PATH) return {};
    // The user's own temporary folder is closed to other users; a new name keeps it ours alone.
    for (unsigned attempt = 0; attempt < 100 && g_tempDir.empty(); ++attempt) {
      const std::wstring dir = std::wstring(base) + L"velcon-" +
                               std::to_wstring(::GetCurrentProcessId()) + L"-" +
                               std::to_wstring(::GetTickCount64() + attempt);
      if (::CreateDirectoryW(dir.c_str(), nullptr))
        g_tempDir = dir;
      else if (::GetLastError() != ERROR_ALREADY_EXISTS)
        break;
    }
  }
  return win32::Narrow(g_tempDir);
}

void RemovePrivateTempDir() {
  std::lock_guard<std::mutex> lock(g_tempMutex);
  if (g_tempDir.empty()) return;
  std::error_code ec;
  fs::remove_all(fs::path(g_tempDir), ec);
  g_tempDir.clear();
}

std::string UserConfigDir(const std::string& app) {
  return UserDir(L"APPDATA", app, true);
}

std::string UserStateDir(const std::string& app) {
  return UserDir(L"LOCALAPPDATA", app, true);
}

std::string UserDataDir(const std::string& app) {
  return UserDir(L"APPDATA", app, false);
}

}  // namespace platform
