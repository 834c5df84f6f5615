#pragma once

#include <string>

// Where Velcon keeps "./sysConf.txt" and "./IO.Log". A working directory that already holds a
// "./sysConf.txt" keeps both, as scripts and service folders rely on; otherwise (an installed
// program started from the desktop menu) the settings go to $XDG_CONFIG_HOME/Velcon/ and the
// trace to $XDG_STATE_HOME/Velcon/, so that nothing lands in the folder the program started in.
namespace devlink {

inline constexpr const char* kVelconAppFolder = "Velcon";
inline constexpr const char* kSysConfName = "sysConf.txt";
inline constexpr const char* kIOLogName = "IO.Log";

// True when the working directory holds a "./sysConf.txt".
bool WorkingDirHoldsSysConf();

// The settings file and the trace in force: "./sysConf.txt" and "./IO.Log" when the working
// directory holds a "./sysConf.txt", else the per-user places. When a per-user folder cannot be
// made (no HOME), the working directory again.
std::string SysConfPath();
std::string IOLogPath();

// A file of Velcon's own state (window geometry and the like): always $XDG_STATE_HOME/Velcon/name;
// empty when that folder cannot be made.
std::string VelconStatePath(const std::string& name);

}  // namespace devlink
