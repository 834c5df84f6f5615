// velcon-cli probe: the connection check. Exit 0 when the device answers '?' with '!'.
#include "cli/command.h"
#include "link/io_log.h"

namespace {

int Probe(cli::CliContext& device) {
  // A link that cannot be opened exits with kExitNoDevice before the '?' query is sent.
  if (!device.OpenLink()) return cli::kExitNoDevice;
  devlink::IOLog log;
  const std::string where = cli::DescribeSettings(device.Options().settings);
  if (!device.DeviceAnswers(&log)) {
    // The failure and the success output both name the link as DescribeSettings renders the
    // options' settings, so the user sees which link was tried.
    return device.Fail(cli::kExitNoDevice, "no device answers on " + where);
  }
  device.PrintResult("device answers on " + where,
                     cli::JsonObject()
                         .Add("ok", true)
                         .Add("link", where)
                         .Add("link_kind", static_cast<int>(device.Session().Kind())));
  return cli::kExitDone;
}

// Arguments are checked in the prepare step, before any link is opened; an empty DeviceWork with
// *exitCode set stops the command, and otherwise Probe is returned to run for each device.
cli::DeviceWork PrepareProbe(cli::CliContext& context, int* exitCode) {
  if (!context.Args().empty()) {
    *exitCode = context.UsageError("probe takes no arguments", "probe");
    return {};
  }
  return &Probe;
}

}  // namespace

VELCON_CLI_COMMAND(probe) = {"probe", "probe", "check that a device answers ('?' -> '!')", nullptr,
                             &PrepareProbe};
