#pragma once

// Automatic backups: before a save sends setting codes, the device's configuration as read is
// kept as a configuration file in $XDG_STATE_HOME/Velcon/backups/<serial number>/<UTC time>.cfg;
// the newest kBackupsKept of each device stay.

#include <string>
#include <vector>

#include "params/parameter_store.h"

namespace params {

inline constexpr int kBackupsKept = 20;
inline constexpr const char* kBackupExtension = ".cfg";

// The folder name of a device: its serial number as read (characters unsafe in a file name
// replaced by '_'), or "unknown-<link>" ("unknown-COM3", "unknown-USB") without one.
std::string BackupDeviceName(const ParameterStore& store, const std::string& linkName);

// $XDG_STATE_HOME/Velcon/backups/<device>; empty when the state folder cannot be made.
std::string BackupFolder(const std::string& deviceName);

struct BackupResult {
  bool ok = false;
  std::string path;   // the backup written
  std::string error;  // why none was
};

// Writes the as-read copies of `store` atomically as a new backup of the device and removes
// that device's oldest backups beyond kBackupsKept.
BackupResult WriteBackup(const ParameterStore& store, const std::string& deviceName);

struct BackupEntry {
  std::string path;
  std::string time;  // "2026-12-13 05:55:33.123 UTC"
};
// The device's backups, newest first.
std::vector<BackupEntry> ListBackups(const std::string& deviceName);

}  // namespace params

namespace devlink {
class CCommandTransport;
class IOLog;
}  // namespace devlink

namespace params {

struct JobControl;

// On a worker: reads the device's whole configuration into *device (the interface block and
// whatever no query reports taken from `known`, as read) and keeps it as a backup of the device.
// Fails, writing nothing, when the read left anything unread.
BackupResult ReadAndBackUp(const ParameterStore& known, const std::string& linkName,
                           devlink::CCommandTransport& transport, devlink::IOLog* log,
                           const JobControl& control, ParameterStore* device);

}  // namespace params
