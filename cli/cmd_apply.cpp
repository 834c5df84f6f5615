// velcon-cli apply: make the device match FILE (a configuration file or a profile) and prove it:
// a backup first, exactly the codes of what differs, then a read-back of each setting touched.
#include <memory>

#include "cli/command.h"
#include "cli/device_config.h"

namespace {

constexpr const char* kUsage = "apply [--json] [--no-backup] FILE";

cli::DeviceWork PrepareApply(cli::CliContext& context, int* exitCode) {
  const bool noBackup = context.TakeFlag("--no-backup");
  if (context.Args().size() != 1) {
    *exitCode = context.UsageError("apply takes one FILE", kUsage);
    return {};
  }
  auto source = std::make_shared<params::ConfigSource>();
  if (!cli::LoadConfigSource(context, context.Args()[0], kUsage, source.get(), exitCode)) return {};
  return [source, noBackup](cli::CliContext& device) {
    return cli::ApplyToDevice(device, *source, noBackup);
  };
}

}  // namespace

VELCON_CLI_COMMAND(apply) = {"apply", kUsage,
                             "send what differs from FILE, read it back and report each setting",
                             nullptr, &PrepareApply};
