#pragma once

#include <functional>

#include "cli/context.h"

namespace cli {

// What a command does on one device, given that device's own context: its settings, its link
// (opened by the work with OpenLink) and its output (lines prefixed "COM<N>: " and JSON objects
// carrying "port" when several devices run). Returns the device's exit code. Works of several
// devices run at the same time, so a work keeps its state in its context or its own locals.
using DeviceWork = std::function<int(CliContext& device)>;

// One velcon-cli command. A command lives in cli/cmd_<name>.cpp, defines its record with
// VELCON_CLI_COMMAND(name) and is listed by one line in cli/command_table.cpp.
struct CliCommand {
  const char* name;
  const char* usage;    // "send [--hex] [--pack] TEXT"
  const char* summary;  // one line for the help text
  // A command for one device, or for none.
  int (*run)(CliContext& context) = nullptr;
  // A command that can run on several devices at once (--port 3,4,7 or --port all): checks its
  // arguments once, before any device is touched, and returns the work for each device; on a
  // usage error it reports it, sets *exitCode and returns an empty function. Such a command
  // leaves run empty.
  DeviceWork (*prepare)(CliContext& context, int* exitCode) = nullptr;
};

// Runs a command that has a prepare step on the device the options name, or on each of the
// devices of --port LIST|all (cli/device_runner.cpp).
int RunDeviceCommand(CliContext& context, const CliCommand& command);

// All commands, in the order of the help text.
const CliCommand* const* Commands(int* count);
const CliCommand* FindCommand(const std::string& name);

}  // namespace cli

// Declares and defines the command record of `name` (an identifier): use as
//   VELCON_CLI_COMMAND(send) = {"send", kUsage, "send a command", &RunSend};
//   VELCON_CLI_COMMAND(probe) = {"probe", "probe", "check that a device answers", nullptr,
//                                &PrepareProbe};
#define VELCON_CLI_COMMAND(name)                     \
  extern const ::cli::CliCommand kCliCommand_##name; \
  const ::cli::CliCommand kCliCommand_##name
