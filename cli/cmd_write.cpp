// velcon-cli write: load a configuration file or a profile and save to the device what differs
// from it, after a backup of the device's configuration.
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/device_config.h"
#include "link/io_log.h"
#include "params/config_file.h"
#include "params/factory_mode.h"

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

  return cli::SaveAndReport(context, store, log, factoryData, backup);
}

}  // namespace

VELCON_CLI_COMMAND(write) = {
    "write", kUsage, "load a configuration file and save what differs to the device", &RunWrite};
