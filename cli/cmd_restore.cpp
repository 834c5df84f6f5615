// velcon-cli restore: put back the device's newest backup (or FILE), verified as apply does.
#include <memory>

#include "cli/command.h"
#include "cli/device_config.h"

namespace {

constexpr const char* kUsage = "restore [--json] [--no-backup] [FILE]";

cli::DeviceWork PrepareRestore(cli::CliContext& context, int* exitCode) {
  // --no-backup is taken first so that what remains can be checked as at most one FILE.
  const bool noBackup = context.TakeFlag("--no-backup");
  if (context.Args().size() > 1) {
    *exitCode = context.UsageError("restore takes at most one FILE", kUsage);
    return {};
  }
  // Without a FILE the source stays null, and RestoreDevice receives nullptr, which stands for the
  // device's newest backup.
  std::shared_ptr<params::ConfigSource> source;
  if (!context.Args().empty()) {
    // The file is loaded once, before any device is touched; the shared_ptr lets every device's
    // work share that one loaded source.
    source = std::make_shared<params::ConfigSource>();
    if (!cli::LoadConfigSource(context, context.Args()[0], kUsage, source.get(), exitCode))
      return {};
  }
  return [source, noBackup](cli::CliContext& device) {
    return cli::RestoreDevice(device, source.get(), noBackup);
  };
}

}  // namespace

VELCON_CLI_COMMAND(restore) = {"restore", kUsage,
                               "apply the device's newest backup (or FILE) with verification",
                               nullptr, &PrepareRestore};
