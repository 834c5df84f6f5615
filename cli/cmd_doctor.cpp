// velcon-cli doctor: why a scanner cannot be reached, and what to do about it.
#include <string>

#include "cli/command.h"
#include "cli/doctor.h"
#include "cli/udev_rule.h"

namespace {

constexpr const char* kUsage = "doctor [--print-udev-rule VID:PID [--com N]]";
// The fallback COM number when no listed port carries the requested USB id.
constexpr int kFirstUsbComPort = 3;

// The COM number the rule's link gets: that of a port with this USB id now, else the first
// number of USB bridges.
int ComNumberFor(const cli::UsbId& id) {
  // Ports are tried in ListSerialPorts order and the first match wins. The node's vendor and
  // product go through ParseUsbId just as the user's id does, so both are compared in parsed form.
  // A node whose id does not parse is skipped.
  for (const platform::PortEntry& port : platform::ListSerialPorts()) {
    const platform::SerialNodeInfo node = platform::DescribeSerialNode(port.devicePath);
    cli::UsbId found;
    if (cli::ParseUsbId(node.usbVendor + ":" + node.usbProduct, &found) &&
        found.vendor == id.vendor && found.product == id.product) {
      return port.number;
    }
  }
  return kFirstUsbComPort;
}

// args[0] is the flag itself. Only two shapes are accepted: the flag with an id, where the COM
// number is looked up, or the flag with an id, "--com" and N. For example, "--print-udev-rule
// 1a86:7523 --com 5" gives com 5.
int PrintUdevRule(cli::CliContext& context, const std::vector<std::string>& args) {
  cli::UsbId id;
  if (args.size() < 2 || !cli::ParseUsbId(args[1], &id)) {
    return context.UsageError("--print-udev-rule needs a USB id VID:PID such as 1a86:7523", kUsage);
  }
  int com = 0;
  if (args.size() == 4 && args[2] == "--com") {
    if (!cli::ParseInt(args[3], 1, 256, &com)) {
      return context.UsageError("--com takes a port number 1..256", kUsage);
    }
  } else if (args.size() != 2) {
    // Only reached with three or more arguments, so args[2] exists here.
    return context.UsageError("unexpected argument \"" + args[2] + "\"", kUsage);
  } else {
    com = ComNumberFor(id);
  }
  const std::string rule = cli::UdevRule(id, com);
  // The text form drops the rule's last character because Print adds the line end. The JSON "rule"
  // keeps the rule whole and also names the folder and file it belongs in.
  context.PrintResult(rule.substr(0, rule.size() - 1),
                      cli::JsonObject()
                          .Add("ok", true)
                          .Add("usb_id", cli::FormatUsbId(id))
                          .Add("com", com)
                          .Add("file", std::string(cli::kUdevRuleFolder) + "/" + cli::kUdevRuleFile)
                          .Add("rule", rule));
  return cli::kExitDone;
}

int RunDoctor(cli::CliContext& context) {
  const std::vector<std::string>& args = context.Args();
  // The flag is honoured only as the first argument; any other first argument is a usage error.
  if (!args.empty() && args[0] == "--print-udev-rule") return PrintUdevRule(context, args);
  if (!args.empty()) return context.UsageError("unexpected argument \"" + args[0] + "\"", kUsage);

  // The checks run without opening a link, so they still work when no port can be reached.
  const cli::DoctorReport report = cli::RunDoctor();
  if (context.Json()) {
    context.Print(cli::DoctorJson(report));
  } else {
    const std::string text = cli::DoctorText(report);
    context.Print(text.substr(0, text.size() - 1));
  }
  // Exit 0 when nothing needs attention, 1 otherwise.
  return report.NeedsAttention() ? cli::kExitNeedsAttention : cli::kExitDone;
}

}  // namespace

VELCON_CLI_COMMAND(doctor) = {
    "doctor", kUsage,
    "check ports, permissions, programs holding ports, ModemManager and the data pipe", &RunDoctor};
