#pragma once

// Runs velcon-cli on COM3 and collects what it printed and its exit code.

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace cli_test {

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// velcon-cli on COM3, run in workDir when one is given; env is an optional "NAME=value " prefix.
inline CliRun RunCli(const std::string& args, const std::filesystem::path& workDir = {},
                     const std::string& env = "") {
  const char* bin = std::getenv("VELCON_BIN_DIR");
  const std::string errors =
      (std::filesystem::temp_directory_path() / ("velcon-cli-err-" + std::to_string(::getpid())))
          .string();
  const std::string program =
      std::filesystem::absolute(std::string(bin ? bin : ".") + "/velcon-cli").string();
  const std::string command = (workDir.empty() ? "" : "cd '" + workDir.string() + "' && ") + env +
                              program + " --port 3 " + args + " 2>" + errors;
  CliRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errors);
  run.err.assign(std::istreambuf_iterator<char>(err), {});
  std::filesystem::remove(errors);
  return run;
}

}  // namespace cli_test
