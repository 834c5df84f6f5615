// How long a full configuration read takes (the general read and every page read) against
// scanner-sim, paced at the line rate and unpaced, beside the line-rate limit of the bytes that
// crossed the wire.
//
//   bench_read [--runs N]
//
// The simulator runs on a pseudo-terminal mapped as COM1 through a private VELCON_COM_DIR. The
// limit counts every byte both ways at 10 bits per byte (8N1) at 115200 baud: the host waits for
// each answer before it sends the next query, so the two directions never overlap.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "link/device_session.h"
#include "params/parameter_store.h"
#include "params/session_jobs.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/sim_process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBaud = 115200;
constexpr int kBitsPerByte = 10;

struct Figures {
  std::vector<double> seconds;
  uint64_t cpuMicros = 0;  // this process, over all runs
  params::ReadResult last;
};

bool Measure(const fs::path& dir, bool paced, int runs, Figures* figures) {
  testsupport::SimProcess sim;
  std::vector<std::string> extra;
  if (paced) extra = {"--pace", std::to_string(kBaud)};
  if (!sim.StartOnPort(dir, 1, extra)) return false;
  devlink::CDeviceSession session;
  devlink::SerialSettings settings;
  settings.port = 1;
  settings.baud = kBaud;
  bool ok = session.Open(settings) && session.CheckConnection(nullptr);
  for (int i = 0; ok && i < runs; ++i) {
    params::ParameterStore store;
    const uint64_t cpuStart = platform::ProcessCpuMicros();
    const auto start = std::chrono::steady_clock::now();
    figures->last = params::RunFullRead(session, store, nullptr);
    figures->seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    figures->cpuMicros += platform::ProcessCpuMicros() - cpuStart;
    ok = figures->last.done;
  }
  session.Close();
  sim.Stop();
  return ok;
}

void Report(const char* what, const Figures& f) {
  std::vector<double> s = f.seconds;
  std::sort(s.begin(), s.end());
  const double median = s[s.size() / 2];
  const uint64_t bytes = f.last.bytesSent + f.last.bytesReceived;
  const double limit = static_cast<double>(bytes) * kBitsPerByte / kBaud;
  // The simulator paces only its own output; the answers alone are the floor it can reach.
  const double answersOnly = static_cast<double>(f.last.bytesReceived) * kBitsPerByte / kBaud;
  std::printf(
      "%-8s %3d queries, %5llu bytes out, %5llu bytes in; best %.4f s, median %.4f s; "
      "line-rate limit at %d baud %.4f s both ways (median %.2f x), %.4f s answers "
      "only (%.2f x)\n",
      what, f.last.queries, static_cast<unsigned long long>(f.last.bytesSent),
      static_cast<unsigned long long>(f.last.bytesReceived), s.front(), median, kBaud, limit,
      median / limit, answersOnly, median / answersOnly);
  std::printf("%-8s CPU time of this process %.1f ms per read\n", what,
              static_cast<double>(f.cpuMicros) / 1000.0 / static_cast<double>(f.seconds.size()));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_read [--runs N]\n");
      return 2;
    }
  }
  const std::string dir = platform::PrivateTempDir();
  if (dir.empty()) {
    std::fprintf(stderr, "no private temporary folder\n");
    return 1;
  }
  ::setenv("VELCON_COM_DIR", dir.c_str(), 1);
  Figures paced, unpaced;
  const bool ok = Measure(dir, true, runs, &paced) && Measure(dir, false, runs, &unpaced);
  platform::RemovePrivateTempDir();
  if (!ok) {
    std::fprintf(stderr, "the read did not complete\n");
    return 1;
  }
  Report("paced", paced);
  Report("unpaced", unpaced);
  return 0;
}
