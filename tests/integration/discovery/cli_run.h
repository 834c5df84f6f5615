#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

// Runs velcon-cli from VELCON_BIN_DIR with args (a shell word list) and collects its standard
// output, and its standard error too when asked.
struct CliRun {
  int exitCode = -1;
  std::string out;
};

inline CliRun RunCli(const std::string& args, bool withStderr = false) {
  const char* bin = std::getenv("VELCON_BIN_DIR");
  const std::string command = std::string(bin ? bin : ".") + "/velcon-cli " + args +
                              (withStderr ? " 2>&1" : " 2>/dev/null");
  CliRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
