// velcon-cli diff: what an apply of FILE would change on the device. Sends no setting code.
#include <memory>

#include "cli/command.h"
#include "cli/device_config.h"

namespace {

constexpr const char* kUsage = "diff [--json] FILE";

cli::DeviceWork PrepareDiff(cli::CliContext& context, int* exitCode) {
  if (context.Args().size() != 1) {
    *exitCode = context.UsageError("diff takes one FILE", kUsage);
    return {};
  }
  auto source = std::make_shared<params::ConfigSource>();
  if (!cli::LoadConfigSource(context, context.Args()[0], kUsage, source.get(), exitCode)) return {};
  return [source](cli::CliContext& device) { return cli::DiffDevice(device, *source); };
}

}  // namespace

VELCON_CLI_COMMAND(diff) = {"diff", kUsage,
                            "print each setting whose device value differs from FILE", nullptr,
                            &PrepareDiff};
