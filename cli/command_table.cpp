/*
 * Builds the command table from the one X-macro list, which declares each command's record
 * (defined in its own file) and then fills an array of pointers to them in help order; Commands
 * and FindCommand read only that array.
 */
#include "cli/command.h"

// One line per command, in the order of the help text; each is defined in cli/cmd_<name>.cpp.
#define VELCON_CLI_COMMANDS(X) \
  X(probe)                     \
  X(send)                      \
  X(scan)                      \
  X(monitor)                   \
  X(image)                     \
  X(read)                      \
  X(write)                     \
  X(set)                       \
  X(diff)                      \
  X(apply)                     \
  X(backups)                   \
  X(restore)                   \
  X(params)                    \
  X(defaults)                  \
  X(doctor)

// Declares every record extern first, so the table below can take their addresses although they
// are defined in other files.
#define VELCON_CLI_DECLARE(name) extern const ::cli::CliCommand kCliCommand_##name;
VELCON_CLI_COMMANDS(VELCON_CLI_DECLARE)

namespace cli {
namespace {

#define VELCON_CLI_ENTRY(name) &kCliCommand_##name,
const CliCommand* const kTable[] = {VELCON_CLI_COMMANDS(VELCON_CLI_ENTRY)};

}  // namespace

const CliCommand* const* Commands(int* count) {
  *count = static_cast<int>(sizeof kTable / sizeof kTable[0]);
  return kTable;
}

const CliCommand* FindCommand(const std::string& name) {
  for (const CliCommand* command : kTable) {
    if (name == command->name) return command;
  }
  return nullptr;
}

}  // namespace cli
