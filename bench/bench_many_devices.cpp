// How much longer velcon-cli takes to change 10 settings on four devices at once than on one,
// through --port 1 and through --port 1,2,3,4, against scanner-sims paced at 115200 baud:
//   set:   10 length settings (a full read, the backup, one set batch, the acknowledgement);
//   apply: a profile of the same 10 settings (as set, then the read-back of what changed).
//
//   bench_many_devices [--runs N] [--command set|apply]
//
// Each run alternates the values, so every run sends all 10 setting codes. The goal is four
// devices in at most 1.3 times the time of one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/sim_process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDevices = 4;
constexpr int kRunLimitMs = 120000;
constexpr double kGoalRatio = 1.3;
constexpr const char* kSettings[] = {
    "code11.min_len", "code11.max_len", "plessey.min_len", "plessey.max_len", "msi.min_len",
    "msi.max_len",    "code39.min_len", "code39.max_len",  "code93.min_len",  "code93.max_len"};

// The value of setting i in a run: alternating, so that every run changes all of them.
std::string ValueOf(size_t i, int run) {
  return std::to_string(10 + 2 * i + run % 2);
}

// One velcon-cli set, or apply of a profile, on the given ports; seconds, or a negative number
// on failure.
double TimeCommand(const std::string& command, const std::string& ports, int run,
                   const fs::path& dir) {
  std::vector<std::string> args = {"--port", ports, "--baud", "115200", command};
  if (command == "apply") {
    const fs::path profile = dir / ("profile-" + std::to_string(run % 2));
    std::FILE* file = std::fopen(profile.c_str(), "w");
    if (file == nullptr) return -1.0;
    for (size_t i = 0; i < std::size(kSettings); ++i)
      std::fprintf(file, "%s = %s\n", kSettings[i], ValueOf(i, run).c_str());
    std::fclose(file);
    args.push_back(profile.string());
  } else {
    for (size_t i = 0; i < std::size(kSettings); ++i)
      args.push_back(std::string(kSettings[i]) + "=" + ValueOf(i, run));
  }
  platform::ChildProcess cli;
  int error = 0;
  const auto start = std::chrono::steady_clock::now();
  if (!cli.Start(platform::ExecutableDir() + "/velcon-cli", args, &error)) return -1.0;
  if (!cli.Wait(kRunLimitMs) || cli.ExitCode() != 0) {
    std::fprintf(stderr, "velcon-cli --port %s %s failed (exit %d)\n", ports.c_str(),
                 command.c_str(), cli.ExitCode());
    return -1.0;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<std::string> commands = {"set", "apply"};
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--command") == 0)
      commands = {argv[++i]};
  }

  const fs::path dir = platform::PrivateTempDir();
  ::setenv("VELCON_COM_DIR", dir.c_str(), 1);
  ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  // Output of the simulators and the runs goes nowhere; the figures are the point.
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  std::vector<std::unique_ptr<testsupport::SimProcess>> sims;
  for (int port = 1; port <= kDevices; ++port) {
    sims.push_back(std::make_unique<testsupport::SimProcess>());
    if (!sims.back()->StartOnPort(dir, port, {"--line", "115200,8,N,1", "--pace"})) return 1;
  }
  for (const std::string& command : commands) {
    std::vector<double> one, four;
    for (int run = 0; run < runs; ++run) {
      const double a = TimeCommand(command, "1", run, dir);
      const double b = TimeCommand(command, "1,2,3,4", run, dir);
      if (a < 0 || b < 0) return 1;
      one.push_back(a);
      four.push_back(b);
      std::fprintf(stderr, "%s run %d: 1 device %.3f s, 4 devices %.3f s\n", command.c_str(),
                   run + 1, a, b);
    }
    const double ratio = Median(four) / Median(one);
    std::fprintf(stderr,
                 "%s of %zu settings at 115200 (paced), median of %d runs:\n"
                 "  1 device:  %.3f s\n  4 devices: %.3f s\n  ratio:     %.2f (goal <= %.1f: "
                 "%s)\n",
                 command.c_str(), std::size(kSettings), runs, Median(one), Median(four), ratio,
                 kGoalRatio, ratio <= kGoalRatio ? "met" : "NOT met");
  }
  for (auto& sim : sims) sim->Stop();
  platform::RemovePrivateTempDir();
  return 0;
}
