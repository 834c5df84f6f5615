/*
 * Finds the per-user and per-process folders: the executable's own folder, one private temporary
 * folder per process, and XDG-style config, state and data folders. XdgDir picks a path from the
 * environment, and UserDir also creates it, returning empty when that fails. PrivateTempDir and
 * RemovePrivateTempDir share g_tempDir under one mutex: the first call makes the folder, later
 * calls return it, and removal clears it so the next call makes a new one.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace platform {
namespace fs = std::filesystem;
namespace {

std::mutex g_tempMutex;
// Empty until mkdtemp succeeds; read and written only under g_tempMutex.
std::string g_tempDir;

// $<xdgVar>/<app>, else ~/<homeFallback>/<app>; empty without either variable.
fs::path XdgDir(const char* xdgVar, const char* homeFallback, const std::string& app) {
  if (const char* x = std::getenv(xdgVar); x && *x) return fs::path(x) / app;
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / homeFallback / app;
  }
  return {};
}

std::string UserDir(const char* xdgVar, const char* homeFallback, const std::string& app) {
  const fs::path dir = XdgDir(xdgVar, homeFallback, app);
  if (dir.empty()) return {};
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Errors from create_directories are ignored and the is_directory check decides, so a folder
  // that already exists also succeeds.
  return fs::is_directory(dir, ec) ? dir.string() : std::string{};
}

}  // namespace

std::string ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc link, fall back to the current directory.
  if (ec) return ".";
  return exe.parent_path().string();
}

std::string ProgramBesideThis(const std::string& name) {
  return ExecutableDir() + "/" + name;
}

std::string PrivateTempDir() {
  std::lock_guard<std::mutex> lock(g_tempMutex);
  if (!g_tempDir.empty()) return g_tempDir;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/velcon-XXXXXX";
  // mkdtemp replaces the XXXXXX in the buffer itself; on failure g_tempDir stays empty, so the
  // next call tries again.
  if (::mkdtemp(pattern.data()) != nullptr) g_tempDir = pattern;
  return g_tempDir;
}

void RemovePrivateTempDir() {
  std::lock_guard<std::mutex> lock(g_tempMutex);
  if (g_tempDir.empty()) return;
  std::error_code ec;
  fs::remove_all(g_tempDir, ec);
  g_tempDir.clear();
}

std::string UserConfigDir(const std::string& app) {
  return UserDir("XDG_CONFIG_HOME", ".config", app);
}

std::string UserStateDir(const std::string& app) {
  return UserDir("XDG_STATE_HOME", ".local/state", app);
}

std::string UserDataDir(const std::string& app) {
  // Only the path is built here: unlike the config and state folders, this one is not created.
  return XdgDir("XDG_DATA_HOME", ".local/share", app).string();
}

}  // namespace platform
