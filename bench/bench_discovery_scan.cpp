// How long a full Auto port scan takes beside its time-out bound, and the CPU it uses.
//
//   bench_discovery_scan [--ports N] [--baud B]
//
// Starts scanner-sim (from this program's folder) on N pseudo-terminals (default 4) mapped as
// COM1..COMN through a private VELCON_COM_DIR: COM1 answers at 9600 baud with two stop bits, the
// others never answer. Every port is searched over every rate (or only B), data bits, stop bits
// and parity. The bound is the slowest worker's sum of try time-outs (57600 / baud + 300 ms).
// Then the search again, as the window and velcon-cli run it, with the settings each port last
// answered at tried first: how long until the device found before is found again.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/discovery/blocking_scan_owner.h"
#include "link/discovery/port_memory.h"
#include "link/discovery/scan_table.h"
#include "link/discovery/scan_values.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/sim_process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDevicePort = 1;

// The time-outs of every try a job would make if each one waited: up to and including the
// answering one, or all.
long long JobTimeoutSumMs(const discovery::ScanJob& job) {
  long long sum = 0;
  for (int i = 0; i < job.totalTries; ++i) {
    const discovery::ScanTry attempt = discovery::TryAt(job, i);
    sum += discovery::TryTimeoutMs(attempt.baud);
    if (job.found.load() && attempt.baud == job.foundSettings.baud &&
        attempt.dataBits == job.foundSettings.dataBits &&
        attempt.stopBits == job.foundSettings.stopBits &&
        attempt.parity == job.foundSettings.parity) {
      break;
    }
  }
  return sum;
}

// A pseudo-terminal refuses the line formats it cannot carry (5 to 7 data bits, parity): such a
// try ends at the open without waiting. The link below counts the time-outs of the tries that
// did open, per port, which is what a scan over pseudo-terminals is bound by.
constexpr int kMaxBenchPorts = 16;
std::array<std::atomic<long long>, kMaxBenchPorts + 1> openedTimeoutMs{};

class CountingLink : public devlink::CDeviceLink {
 public:
  int Open() override {
    const int opened = CDeviceLink::Open();
    const devlink::SerialSettings s = GetSettings();
    if (opened && s.port >= 1 && s.port <= kMaxBenchPorts) {
      openedTimeoutMs[static_cast<size_t>(s.port)] += discovery::TryTimeoutMs(s.baud);
    }
    return opened;
  }
};

}  // namespace

int main(int argc, char** argv) {
  int portCount = 4;
  int baud = discovery::kAuto;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--ports") portCount = std::atoi(argv[i + 1]);
    if (option == "--baud") baud = std::atoi(argv[i + 1]);
  }
  if (portCount < 1 || portCount > kMaxBenchPorts) {
    std::fprintf(stderr, "usage: bench_discovery_scan [--ports 1..16] [--baud B]\n");
    return 2;
  }

  const fs::path dir = fs::path(platform::PrivateTempDir()) / "com";
  fs::create_directories(dir);
  ::setenv("VELCON_COM_DIR", dir.c_str(), 1);
  std::vector<std::unique_ptr<testsupport::SimProcess>> sims;
  for (int port = 1; port <= portCount; ++port) {
    sims.push_back(std::make_unique<testsupport::SimProcess>());
    const std::vector<std::string> extra = port == kDevicePort
                                               ? std::vector<std::string>{"--line", "9600,8,N,2"}
                                               : std::vector<std::string>{"--fault", "silent"};
    if (!sims.back()->StartOnPort(dir, port, extra)) return 1;
  }

  auto memory = std::make_shared<discovery::PortMemory>(
      (fs::path(platform::PrivateTempDir()) / "ports").string());
  discovery::BlockingScanOwner owner;
  discovery::ScanTable table;
  table.SetPortMemory(memory);
  table.SetScanOwner(&owner);
  table.SetLinkFactory([] { return std::make_unique<CountingLink>(); });
  for (int port = 1; port <= portCount; ++port) table.AddScanJob(port, baud, -1, -1, -1);

  const uint64_t cpu0 = platform::ProcessCpuMicros();
  const uint64_t wall0 = platform::MonotonicMs();
  if (!table.StartScan()) {
    std::fprintf(stderr, "the scan did not start\n");
    return 1;
  }
  owner.RunToEnd(table);
  const uint64_t wall = platform::MonotonicMs() - wall0;
  const uint64_t cpu = platform::ProcessCpuMicros() - cpu0;

  long long allTriesBound = 0;
  long long openedBound = 0;
  for (int i = 0; i < table.JobCount(); ++i) {
    allTriesBound = std::max(allTriesBound, JobTimeoutSumMs(table.Job(i)));
    openedBound = std::max(openedBound, openedTimeoutMs[static_cast<size_t>(i + 1)].load());
  }
  auto percentOver = [wall](long long bound) {
    return bound ? 100.0 * (static_cast<double>(wall) - static_cast<double>(bound)) /
                       static_cast<double>(bound)
                 : 0.0;
  };
  std::printf("ports %d, tries per port %d, found %d:", portCount, table.Job(0).totalTries,
              table.FoundCount());
  for (int i = 0; i < table.FoundCount(); ++i) {
    const auto* s = table.GetFound(i);
    std::printf(" COM%d %d %d/%d/%d", s->port, s->baud, s->dataBits, s->parity, s->stopBits);
  }
  std::printf("\nwall %llu ms\n", static_cast<unsigned long long>(wall));
  std::printf("bound, tries that opened (slowest worker): %lld ms, wall %+.1f%%\n", openedBound,
              percentOver(openedBound));
  std::printf("bound, every try waiting (slowest worker): %lld ms, wall %+.1f%%\n", allTriesBound,
              percentOver(allTriesBound));
  std::printf("CPU %llu us (%.3f%% of the wall time)\n", static_cast<unsigned long long>(cpu),
              wall ? 100.0 * static_cast<double>(cpu) / (static_cast<double>(wall) * 1000.0) : 0.0);

  // Found again: the same search, now with the settings the first one found remembered.
  discovery::ScanTable again;
  again.SetPortMemory(memory);
  again.SetScanOwner(&owner);
  for (int port = 1; port <= portCount; ++port) again.AddScanJob(port, baud, -1, -1, -1);
  const uint64_t againStart = platform::MonotonicMs();
  uint64_t foundAgainMs = 0;
  if (again.StartScan()) {
    owner.RunToEnd(again, [&] {
      if (again.FoundCount() == 0) return true;
      foundAgainMs = platform::MonotonicMs() - againStart;
      return false;
    });
  }
  std::printf(
      "found again with the remembered settings: %llu ms after the search started "
      "(tries %d; the first poll comes at %d ms)\n",
      static_cast<unsigned long long>(foundAgainMs),
      again.JobCount() ? again.Job(0).triesToFind : 0, discovery::kFirstPollMs);

  for (auto& sim : sims) sim->Stop();
  platform::RemovePrivateTempDir();
  return table.FoundCount() == 1 && foundAgainMs > 0 ? 0 : 1;
}
