/*
 * Carries out the device side of diff, apply, restore, backups, set and write. Every per-device
 * function starts with ReadWholeDevice, which opens the link, checks that the device answers,
 * fills the interface block and reads everything into the store. Want then lays a source's values
 * over the as-read copies, and DiffSettings lists what differs. Apply and restore go on through
 * ApplyOnReadDevice, which backs up before sending, applies with read-back on the session's worker
 * and reports each setting; set and write use BackupBeforeSave and SaveAndReport instead.
 */
#include "cli/device_config.h"

#include "common/translate.h"
#include "params/backups.h"
#include "params/profile.h"
#include "params/session_jobs.h"
#include "params/verified_apply.h"

namespace cli {
namespace {

// A value for people: texts quoted as a profile writes them.
std::string ShownValue(const params::ParamDef& def, const std::string& value) {
  return def.kind == params::Kind::Text ? params::QuoteText(value) : value;
}

// A value for scripts: numbers as numbers, texts as strings.
std::string JsonValue(const params::ParamDef& def, const std::string& value) {
  // Other kinds go in raw through AddRaw, so a value such as 12 appears as a JSON number.
  return def.kind == params::Kind::Text ? JsonString(value) : value;
}

// An object that begins with the device's port, as the objects of several devices do.
JsonObject PortJson(const CliContext& context) {
  // Single-device runs carry "port" too, as the serial port number or the string "USB", so scripts
  // read one shape either way.
  JsonObject json;
  if (context.Options().settings.useSerial)
    json.Add("port", context.Options().settings.port);
  else
    json.Add("port", "USB");
  return json;
}

JsonObject SettingJson(const params::SettingDiff& diff) {
  JsonObject json;
  json.Add("name", diff.def->name)
      .AddRaw("device", JsonValue(*diff.def, diff.device))
      .AddRaw("file", JsonValue(*diff.def, diff.wanted));
  return json;
}

std::string DiffLine(const params::SettingDiff& diff) {
  return std::string(diff.def->name) + ": " + ShownValue(*diff.def, diff.device) + " -> " +
         ShownValue(*diff.def, diff.wanted);
}

// The device as read with the source's values as current copies: what an apply would change.
void Want(params::ParameterStore& store, const params::ConfigSource& source) {
  // Reverting first drops the values of an earlier source, as when ListDeviceBackups calls this
  // once per backup on the same store.
  store.RevertAll();
  params::ApplyConfigSource(source, store);
}

// Sends what differs, reads it back and reports; the store holds the device as read.
int ApplyOnReadDevice(CliContext& context, params::ParameterStore& store, devlink::IOLog& log,
                      const params::ConfigSource& source, bool noBackup) {
  Want(store, source);
  const std::vector<params::SettingDiff> diffs = params::DiffSettings(store);
  std::string backup;
  int exitCode = kExitDone;
  // A backup is taken only when something differs, so an apply with nothing to change writes no
  // backup file; a failed backup returns before anything is sent.
  if (!diffs.empty() && !BackupBeforeSave(context, store, noBackup, &backup, &exitCode))
    return exitCode;

  params::ApplyOutcome outcome;
  params::RunOnWorker(context.Session(), [&](devlink::WorkerContext& worker) {
    outcome = params::ApplyVerified(store, worker.Transport(), &log, params::FromWorker(worker));
  });

  std::string text, list;
  for (const params::AppliedSetting& s : outcome.settings) {
    text +=
        (text.empty() ? "" : "\n") + DiffLine(s.diff) + " (" + params::StatusName(s.status) + ")";
    JsonObject json = SettingJson(s.diff);
    json.Add("status", params::StatusName(s.status));
    // Only a setting that did not take reports the value read back, so the mismatch stays visible
    // to scripts.
    if (s.status == params::SettingStatus::DidNotTake)
      json.AddRaw("read_back", JsonValue(*s.diff.def, s.readBack));
    list += (list.empty() ? "" : ",") + json.Str();
  }
  const bool ok = outcome.AllVerified();
  // With no applied settings, the text is replaced by the translated "No Change!", and any backup
  // line follows it.
  if (outcome.settings.empty()) text = common::Translate("No Change!");
  if (!backup.empty()) text += "\nbackup: " + backup;
  context.PrintResult(text, PortJson(context)
                                .Add("ok", ok)
                                .Add("changed", !outcome.settings.empty())
                                .Add("backup", backup)
                                .AddRaw("settings", "[" + list + "]"));
  // Any setting that was not verified makes the exit kExitDeviceFailed, though the report of every
  // setting has already been printed.
  return ok ? kExitDone : kExitDeviceFailed;
}

}  // namespace

bool LoadConfigSource(CliContext& context, const std::string& path, const char* usage,
                      params::ConfigSource* source, int* exitCode) {
  const params::SourceResult result = params::ReadConfigSource(path, source);
  if (result.ok) return true;
  *exitCode = context.UsageError(path + ": " + common::Translate(result.message), usage);
  return false;
}

bool ReadWholeDevice(CliContext& context, params::ParameterStore& store, devlink::IOLog& log,
                     int* exitCode, bool allowIncomplete, params::ReadResult* readResult) {
  if (!context.OpenLink()) {
    *exitCode = kExitNoDevice;
    return false;
  }
  if (!context.DeviceAnswers(&log)) {
    *exitCode = context.Fail(kExitNoDevice, "no device answers");
    return false;
  }
  context.FillInterfaceBlock(store);
  params::ReadResult local;
  // The caller's ReadResult is filled when one is given, otherwise a local one, so the checks
  // below run either way.
  params::ReadResult& read = readResult != nullptr ? *readResult : local;
  read = params::RunFullRead(context.Session(), store, &log);
  // A read that did not finish, or one with no accepted answer, counts as no device rather than as
  // a device failure.
  if (!read.done || read.accepted == 0) {
    *exitCode = context.Fail(kExitNoDevice, "the device stopped answering during the read");
    return false;
  }
  if (!read.unanswered.empty() && !allowIncomplete) {
    std::string missing;
    // Example: unanswered {"A","B"} gives "incomplete read, no usable answer to A B; nothing
    // sent".
    for (const std::string& q : read.unanswered) missing += " " + q;
    *exitCode = context.Fail(kExitDeviceFailed,
                             "incomplete read, no usable answer to" + missing + "; nothing sent");
    return false;
  }
  return true;
}

bool BackupBeforeSave(CliContext& context, const params::ParameterStore& store, bool noBackup,
                      std::string* path, int* exitCode) {
  if (noBackup) return true;
  const params::BackupResult backup =
      params::WriteBackup(store, params::BackupDeviceName(store, context.LinkName()));
  if (!backup.ok) {
    *exitCode = context.Fail(kExitDeviceFailed, "no backup, so nothing was sent: " + backup.error +
                                                    " (--no-backup saves without one)");
    return false;
  }
  *path = backup.path;
  return true;
}

int SaveAndReport(CliContext& context, params::ParameterStore& store, devlink::IOLog& log,
                  bool factoryData, const std::string& backup) {
  const params::SaveResult saved =
      params::RunSave(context.Session(), store, &log, context.SaveOptionsFor(factoryData));
  std::string text, list;
  for (const std::string& m : saved.messages) {
    const std::string message = common::Translate(m);
    text += (text.empty() ? "" : "\n") + message;
    list += (list.empty() ? "" : ",") + JsonString(message);
  }
  // A batch is listed in the text only when it is longer than three characters; the JSON always
  // carries both batches and whether the interface changed.
  if (saved.setBatch.size() > 3) text += "\nsent " + saved.setBatch;
  if (saved.interfaceBatch.size() > 3) text += "\nsent " + saved.interfaceBatch;
  if (!backup.empty()) text += "\nbackup: " + backup;
  context.PrintResult(text, JsonObject()
                                .Add("ok", saved.accepted)
                                .Add("backup", backup)
                                .AddRaw("messages", "[" + list + "]")
                                .Add("set_batch", saved.setBatch)
                                .Add("interface_batch", saved.interfaceBatch)
                                .Add("reconnect", saved.interfaceChanged));
  return saved.accepted ? kExitDone : kExitDeviceFailed;
}

int DiffDevice(CliContext& context, const params::ConfigSource& source) {
  params::ParameterStore store;
  devlink::IOLog log;
  int exitCode = kExitDone;
  if (!ReadWholeDevice(context, store, log, &exitCode)) return exitCode;
  Want(store, source);
  const std::vector<params::SettingDiff> diffs = params::DiffSettings(store);
  // With --json one object is printed even when nothing differs; in text mode no difference prints
  // nothing at all. The exit is kExitDone whether or not settings differ.
  if (context.Json()) {
    std::string list;
    for (const params::SettingDiff& diff : diffs)
      list += (list.empty() ? "" : ",") + SettingJson(diff).Str();
    context.Print(PortJson(context)
                      .Add("changed", !diffs.empty())
                      .AddRaw("settings", "[" + list + "]")
                      .Str());
  } else {
    for (const params::SettingDiff& diff : diffs) context.Print(DiffLine(diff));
  }
  return kExitDone;
}

int ApplyToDevice(CliContext& context, const params::ConfigSource& source, bool noBackup) {
  params::ParameterStore store;
  devlink::IOLog log;
  int exitCode = kExitDone;
  if (!ReadWholeDevice(context, store, log, &exitCode)) return exitCode;
  return ApplyOnReadDevice(context, store, log, source, noBackup);
}

int RestoreDevice(CliContext& context, const params::ConfigSource* source, bool noBackup) {
  params::ParameterStore store;
  devlink::IOLog log;
  int exitCode = kExitDone;
  if (!ReadWholeDevice(context, store, log, &exitCode)) return exitCode;
  if (source != nullptr) return ApplyOnReadDevice(context, store, log, *source, noBackup);
  // The backups are looked up under the name built from the device just read and its link name;
  // the first entry ListBackups returns is the one restored.
  const std::string device = params::BackupDeviceName(store, context.LinkName());
  const std::vector<params::BackupEntry> backups = params::ListBackups(device);
  if (backups.empty())
    return context.Fail(kExitDeviceFailed,
                        "no backup of " + device + " in " + params::BackupFolder(device));
  params::ConfigSource newest;
  const params::SourceResult loaded = params::ReadConfigSource(backups.front().path, &newest);
  // A backup that cannot be read fails the restore rather than falling back to another entry.
  if (!loaded.ok)
    return context.Fail(kExitDeviceFailed,
                        backups.front().path + ": " + common::Translate(loaded.message));
  // The "restoring" line is left out with --json, so the output stays the one result object.
  if (!context.Json()) context.Print("restoring " + backups.front().path);
  // The restore itself takes a fresh backup first unless noBackup, as any apply with differences
  // does.
  return ApplyOnReadDevice(context, store, log, newest, noBackup);
}

int ListDeviceBackups(CliContext& context) {
  params::ParameterStore store;
  devlink::IOLog log;
  int exitCode = kExitDone;
  if (!ReadWholeDevice(context, store, log, &exitCode)) return exitCode;
  const std::string device = params::BackupDeviceName(store, context.LinkName());
  std::string list;
  std::string text = "backups of " + device + " in " + params::BackupFolder(device);
  for (const params::BackupEntry& entry : params::ListBackups(device)) {
    params::ConfigSource backup;
    // differ stays -1 for a backup that cannot be read, shown as "unreadable" in the text and as
    // -1 in the JSON.
    int differ = -1;
    if (params::ReadConfigSource(entry.path, &backup).ok) {
      Want(store, backup);
      differ = static_cast<int>(params::DiffSettings(store).size());
    }
    text += "\n" + entry.time + "  " +
            (differ < 0 ? std::string("unreadable") : std::to_string(differ) + " differ") + "  " +
            entry.path;
    list +=
        (list.empty() ? "" : ",") +
        JsonObject().Add("time", entry.time).Add("path", entry.path).Add("differ", differ).Str();
  }
  context.PrintResult(text,
                      PortJson(context).Add("device", device).AddRaw("backups", "[" + list + "]"));
  return kExitDone;
}

}  // namespace cli
