/*
 * Runs a shell command through popen, reading all of its standard output and timing it with the
 * monotonic clock. Standard error is routed by a shell redirection chosen by Errors; for kApart it
 * goes to a uniquely named temporary file, which is read back and deleted after the command ends.
 */
#include "support/run_command.h"

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/clock.h"
#include "platform/paths.h"

namespace testsupport {

CommandRun RunCommand(const std::string& commandLine, Errors errors) {
  CommandRun run;
  std::string errorFile;
  std::string command = commandLine;
  switch (errors) {
    case Errors::kDrop:
      command += " 2>/dev/null";
      break;
    case Errors::kWithOutput:
      command += " 2>&1";
      break;
    case Errors::kApart: {
      // The process id plus an atomic counter keeps the error files of parallel calls, and of
      // other test processes, apart.
      static std::atomic<int> counter{0};
      errorFile =
          (std::filesystem::temp_directory_path() /
           ("velcon-run-err-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)))
              .string();
      command += " 2>'" + errorFile + "'";
      break;
    }
  }
  const uint64_t start = platform::MonotonicMs();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.ms = platform::MonotonicMs() - start;
  // A command killed by a signal reports -1, the same as a failed popen.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!errorFile.empty()) {
    std::ifstream err(errorFile);
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    std::error_code ec;
    std::filesystem::remove(errorFile, ec);
  }
  return run;
}

std::string BinDir() {
  const char* dir = std::getenv("VELCON_BIN_DIR");
  // An empty VELCON_BIN_DIR counts as unset.
  return std::filesystem::absolute(dir && *dir ? std::string(dir) : platform::ExecutableDir())
      .string();
}

std::string ProgramPath(const std::string& name) {
  return BinDir() + "/" + name;
}

std::string SourceDir() {
  const char* dir = std::getenv("VELCON_SOURCE_DIR");
  return dir && *dir ? dir : ".";
}

}  // namespace testsupport
