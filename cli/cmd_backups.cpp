// velcon-cli backups: the connected device's automatic backups, newest first.
#include "cli/command.h"
#include "cli/device_config.h"

namespace {

// The usage line doubles as the hint UsageError prints when a word follows the command.
constexpr const char* kUsage = "backups [--json]";

// Accepts no argument at all; the listing and its exit code come from ListDeviceBackups.
int RunBackups(cli::CliContext& context) {
  if (!context.Args().empty()) return context.UsageError("backups takes no argument", kUsage);
  return cli::ListDeviceBackups(context);
}

}  // namespace

VELCON_CLI_COMMAND(backups) = {"backups", kUsage,
                               "list the device's backups and how many settings differ from each",
                               &RunBackups};
