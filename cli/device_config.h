#pragma once

// What diff, apply, restore, backups, set and write share: a configuration file named on the
// command line, the device's whole configuration, the backup before a save, and the per-device
// parts of the commands. Each per-device function is a DeviceWork body: it takes the context of
// one device, opens that device's link and reports through that context, so several devices
// can run at once, one context each.

#include <string>

#include "cli/context.h"
#include "link/io_log.h"
#include "params/config_source.h"
#include "params/parameter_store.h"
#include "params/read_job.h"

namespace cli {

// Reads a configuration FILE (a configuration file or a profile) before any device is touched.
// A bad one ends the command with kExitUsage, naming the file, the line and the reason.
bool LoadConfigSource(CliContext& context, const std::string& path, const char* usage,
                      params::ConfigSource* source, int* exitCode);

// How every command that reads the device opens it: opens the link, checks that the device
// answers and reads its whole configuration into the as-read (and current) copies. An
// incomplete read fails with kExitDeviceFailed unless allowIncomplete: a comparison or a backup
// with settings never read would be wrong. *read (when given) receives the read's outcome.
bool ReadWholeDevice(CliContext& context, params::ParameterStore& store, devlink::IOLog& log,
                     int* exitCode, bool allowIncomplete = false,
                     params::ReadResult* read = nullptr);

// set and write: saves what changed in store and prints what was sent and the device's answers
// (backup names the backup taken before, if any). kExitDone when the device took it all.
int SaveAndReport(CliContext& context, params::ParameterStore& store, devlink::IOLog& log,
                  bool factoryData, const std::string& backup);

// The backup before a save: the as-read copies of store, kept for the device. With noBackup
// nothing is written (*path stays empty). When it cannot be written, prints why and returns
// false: nothing may be sent then.
bool BackupBeforeSave(CliContext& context, const params::ParameterStore& store, bool noBackup,
                      std::string* path, int* exitCode);

// diff: prints what differs between the device and the source; sends nothing.
int DiffDevice(CliContext& context, const params::ConfigSource& source);
// apply: backup, exactly the differing codes, read back and a status per setting.
int ApplyToDevice(CliContext& context, const params::ConfigSource& source, bool noBackup);
// restore: the source, or the device's newest backup when source is null; then as apply.
int RestoreDevice(CliContext& context, const params::ConfigSource* source, bool noBackup);
// backups: the device's backups, each with how many settings differ from the device now.
int ListDeviceBackups(CliContext& context);

}  // namespace cli
