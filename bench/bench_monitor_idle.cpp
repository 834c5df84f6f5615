// The processor time an idle receive monitor uses: ticks on the page's 20 ms timer against a
// device that sends nothing, for 10 s (or --seconds N).
//
//   bench_monitor_idle [--seconds N]
#include <cstdio>
#include <cstring>

#include "bench/sim_session.h"
#include "tools/receive_monitor.h"
#include "tools/tool_texts.h"

int main(int argc, char** argv) {
  int seconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atoi(argv[i + 1]);
  }
  if (seconds <= 0) return 2;
  toolbench::BenchSim sim;
  if (!sim.Start({}, 115200)) return 1;
  tools::ReceiveMonitor monitor(sim.Session().Transport());

  const uint64_t cpuStart = platform::ProcessCpuMicros();
  const uint64_t start = platform::MonotonicMs();
  const uint64_t end = start + static_cast<uint64_t>(seconds) * 1000;
  long ticks = 0, bursts = 0;
  while (platform::MonotonicMs() < end) {
    bursts += monitor.Tick().burst.empty() ? 0 : 1;
    ++ticks;
    // The page's one-shot timer: the next tick comes 20 ms after this one ended.
    platform::SleepMs(tools::kMonitorPeriodMs);
  }
  const double wall = static_cast<double>(platform::MonotonicMs() - start) / 1000.0;
  const double cpu = static_cast<double>(platform::ProcessCpuMicros() - cpuStart) / 1e6;
  std::printf("idle monitor: %.1f s, %ld ticks (%ld with data), CPU %.3f s = %.3f %% of a core\n",
              wall, ticks, bursts, cpu, 100.0 * cpu / wall);
  return 0;
}
