// velcon-cli write: load a configuration file or a profile and save to the device what differs
// from it, after a backup of the device's configuration.
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/device_config.h"
#include "common/translate.h"
#include "link/io_log.h"
#include "params/config_file.h"
#include "params/factory_mode.h"
#include "params/session_jobs.h"

namespace {

constexpr const char* kUsage = "write [--factory-data] [--no-backup] FILE";

int RunWrite(cli::CliContext& context) {
  const bool factoryData = context.TakeFlag("--factory-data");
  const bool noBackup = context.TakeFlag("--no-backup");
  if (context.Args().size() != 1) return context.UsageError("write takes one FILE", kUsage);
  const std::string path = context.Args()[0];
  // A file that would be refused is refused before the device is touched.
  params::ConfigSource source;
  int exitCode = cli::kExitDone;
  if (!cli::LoadConfigSource(context, path, kUsage, &source, &exitCode)) return exitCode;
  params::SetFactoryDataMode(factoryData);

  devlink::IOLog log;
  params::ParameterStore store;
  if (!cli::ReadWholeDevice(context, store, log, &exitCode, noBackup)) return exitCode;
  // A configuration file is loaded whole, as the window loads it; a profile sets what it names.
  if (source.isImage)
    params::ApplyConfigImage(source.image, store);
  else
    params::ApplyProfile(source.entries, store);
  std::string backup;
  if (store.AnyChanged() && !cli::BackupBeforeSave(context, store, noBackup, &backup, &exitCode))
    return exitCode;

  const params::SaveResult saved =
      params::RunSave(context.Session(), store, &log, context.SaveOptionsFor(factoryData));
  std::string text, list = "[";
  for (const std::string& m : saved.messages) {
    text += (text.empty() ? "" : "\n") + common::Translate(m);
    list += (list.size() > 1 ? "," : "") + cli::JsonString(common::Translate(m));
  }
  if (saved.setBatch.size() > 3) text += "\nsent " + saved.setBatch;
  if (saved.interfaceBatch.size() > 3) text += "\nsent " + saved.interfaceBatch;
  if (!backup.empty()) text += "\nbackup: " + backup;
  context.PrintResult(text, cli::JsonObject()
                                .Add("ok", saved.accepted)
                                .Add("backup", backup)
                                .AddRaw("messages", list + "]")
                                .Add("set_batch", saved.setBatch)
                                .Add("interface_batch", saved.interfaceBatch)
                                .Add("reconnect", saved.interfaceChanged));
  return saved.accepted ? cli::kExitDone : cli::kExitDeviceFailed;
}

}  // namespace

VELCON_CLI_COMMAND(write) = {
    "write", kUsage, "load a configuration file and save what differs to the device", &RunWrite};
