#pragma once

#include <string>

namespace platform {

// Folder of the running executable, without a trailing slash.
std::string ExecutableDir();
// The file of the program `name` installed beside the running one: ExecutableDir()/name, with
// the system's ending for programs (".exe" on Windows).
std::string ProgramBesideThis(const std::string& name);

// A folder private to this process (mode 0700, created with mkdtemp on first use); the caller
// names files inside it. Removed with its contents by RemovePrivateTempDir.
std::string PrivateTempDir();
void RemovePrivateTempDir();

// Per-user folders for an application: $XDG_CONFIG_HOME/<app> (~/.config/<app>) and
// $XDG_STATE_HOME/<app> (~/.local/state/<app>) on Linux, %APPDATA%\<app> and
// %LOCALAPPDATA%\<app> on Windows. Created on demand; empty on failure.
std::string UserConfigDir(const std::string& app);
std::string UserStateDir(const std::string& app);
// The user's data folder for an application, to look in (not created): $XDG_DATA_HOME/<app>
// (~/.local/share/<app>) on Linux, %APPDATA%\<app> on Windows; empty when there is none.
std::string UserDataDir(const std::string& app);

}  // namespace platform
