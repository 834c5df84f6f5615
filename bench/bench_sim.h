#pragma once

// Starting scanner-sim for a benchmark: from the benchmark's own folder, on a pseudo-terminal
// linked at a chosen path.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace bench {

inline constexpr int kSimStartLimitMs = 10000;

// Starts scanner-sim --link link with extra arguments; true once the link exists.
inline bool StartSim(platform::ChildProcess& sim, const std::filesystem::path& link,
                     const std::vector<std::string>& extra) {
  const std::string program = platform::ExecutableDir() + "/scanner-sim";
  std::vector<std::string> args = {"--link", link.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  int error = 0;
  if (!sim.Start(program, args, &error)) {
    std::fprintf(stderr, "cannot start %s (error %d)\n", program.c_str(), error);
    return false;
  }
  const uint64_t until = platform::MonotonicMs() + kSimStartLimitMs;
  std::error_code ec;
  while (!std::filesystem::exists(link, ec)) {
    if (!sim.Running() || platform::MonotonicMs() > until) return false;
    // The simulator's start-up has no event to wait on; look again shortly.
    sim.Wait(10);
  }
  return true;
}

}  // namespace bench
