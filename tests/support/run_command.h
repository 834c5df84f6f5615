#pragma once

// Runs a program of the build (velcon-cli, burnwell-cli, ...) or any shell command line the way
// a user's shell would, and collects what it printed and how it ended.
//
//   const auto run = testsupport::RunCommand(testsupport::ProgramPath("velcon-cli") + " probe");
//   EXPECT_EQ(run.exitCode, 0);

#include <cstdint>
#include <string>

namespace testsupport {

// What becomes of the command's standard error.
enum class Errors {
  kDrop,        // thrown away
  kWithOutput,  // mixed into out, in the order written
  kApart,       // kept in err
};

struct CommandRun {
  int exitCode = -1;  // -1 when it could not run or did not exit normally
  std::string out;
  std::string err;  // with Errors::kApart
  uint64_t ms = 0;  // how long it ran
};

// commandLine is handed to /bin/sh; quote what needs quoting.
CommandRun RunCommand(const std::string& commandLine, Errors errors = Errors::kDrop);

// The folder of the programs: $VELCON_BIN_DIR (the tests' setting), else the running program's
// own folder; absolute either way.
std::string BinDir();
// BinDir()/name.
std::string ProgramPath(const std::string& name);
// $VELCON_SOURCE_DIR, the source tree (for files the tests read from it), else ".".
std::string SourceDir();

}  // namespace testsupport
