// velcon-cli probe: the connection check. Exit 0 when the device answers '?' with '!'.
#include "cli/command.h"
#include "link/io_log.h"

namespace {

int RunProbe(cli::CliContext& context) {
  if (!context.Args().empty()) {
    return context.UsageError("probe takes no arguments", "probe");
  }
  if (!context.OpenLink()) return cli::kExitNoDevice;
  devlink::IOLog log;
  const std::string where = cli::DescribeSettings(context.Options().settings);
  if (!context.Session().CheckConnection(&log)) {
    return context.Fail(cli::kExitNoDevice, "no device answers on " + where);
  }
  context.PrintResult("device answers on " + where,
                      cli::JsonObject()
                          .Add("ok", true)
                          .Add("link", where)
                          .Add("link_kind", static_cast<int>(context.Session().Kind())));
  return cli::kExitDone;
}

}  // namespace

VELCON_CLI_COMMAND(probe) = {"probe", "probe", "check that a device answers ('?' -> '!')",
                             &RunProbe};
