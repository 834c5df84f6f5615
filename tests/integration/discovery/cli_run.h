#pragma once

#include <string>

#include "support/run_command.h"

using CliRun = testsupport::CommandRun;

// Runs velcon-cli with args (a shell word list) and collects its standard output, and its
// standard error too when asked.
inline CliRun RunCli(const std::string& args, bool withStderr = false) {
  return testsupport::RunCommand(
      testsupport::ProgramPath("velcon-cli") + " " + args,
      withStderr ? testsupport::Errors::kWithOutput : testsupport::Errors::kDrop);
}
