#pragma once

#include "cli/context.h"

namespace cli {

// One velcon-cli command. A command lives in cli/cmd_<name>.cpp, defines its record with
// VELCON_CLI_COMMAND(name) and is listed by one line in cli/command_table.cpp.
struct CliCommand {
  const char* name;
  const char* usage;    // "send [--hex] [--pack] TEXT"
  const char* summary;  // one line for the help text
  int (*run)(CliContext& context);
};

// All commands, in the order of the help text.
const CliCommand* const* Commands(int* count);
const CliCommand* FindCommand(const std::string& name);

}  // namespace cli

// Declares and defines the command record of `name` (an identifier): use as
//   VELCON_CLI_COMMAND(probe) = {"probe", "probe", "check that a device answers", &RunProbe};
#define VELCON_CLI_COMMAND(name)                     \
  extern const ::cli::CliCommand kCliCommand_##name; \
  const ::cli::CliCommand kCliCommand_##name
