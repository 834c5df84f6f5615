#pragma once

// Runs velcon-cli on COM3 and collects what it printed and its exit code.

#include <filesystem>
#include <string>

#include "support/run_command.h"

namespace cli_test {

using CliRun = testsupport::CommandRun;

// velcon-cli on COM3, run in workDir when one is given; env is an optional "NAME=value " prefix.
// Standard error is kept apart in err.
inline CliRun RunCli(const std::string& args, const std::filesystem::path& workDir = {},
                     const std::string& env = "") {
  const std::string command = (workDir.empty() ? "" : "cd '" + workDir.string() + "' && ") + env +
                              testsupport::ProgramPath("velcon-cli") + " --port 3 " + args;
  return testsupport::RunCommand(command, testsupport::Errors::kApart);
}

}  // namespace cli_test
