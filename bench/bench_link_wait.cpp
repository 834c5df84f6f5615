// How much CPU the device link spends while it waits for a silent device, and how long a probe
// exchange with the simulator takes.
//
//   bench_link_wait [--exchanges N]
//
// Starts scanner-sim (from this program's folder) on two pseudo-terminals mapped as COM3 (a
// normal device) and COM4 (a silent one) through a private VELCON_COM_DIR.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "link/answer_frame.h"
#include "link/command_transport.h"
#include "link/device_link.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/sim_process.h"

namespace fs = std::filesystem;

namespace {

// Serves both as the transport's time-out and as the wait passed to each read below.
constexpr int kSilentWaitMs = 2000;

// Only the port and baud are set here; the other line settings keep their defaults. Open counts as
// success only when it returns exactly 1.
bool OpenPort(devlink::CDeviceLink& link, int port) {
  devlink::SerialSettings settings;
  settings.port = port;
  settings.baud = 115200;
  link.SetSettings(settings);
  return link.Open() == 1;
}

// Wraps one blocking call in process CPU and monotonic time stamps. The share divides microseconds
// by milliseconds * 1000: for example, 3000 us over a 2000 ms wait prints 0.150%. A zero wall time
// prints 0.
template <typename Call>
void MeasureWait(const char* name, Call call) {
  const uint64_t cpu0 = platform::ProcessCpuMicros();
  const uint64_t wall0 = platform::MonotonicMs();
  const int result = call();
  const uint64_t wall = platform::MonotonicMs() - wall0;
  const uint64_t cpu = platform::ProcessCpuMicros() - cpu0;
  std::printf("%-10s result %d  wall %5llu ms  CPU %6llu us (%.3f%% of the wait)\n", name, result,
              static_cast<unsigned long long>(wall), static_cast<unsigned long long>(cpu),
              wall ? 100.0 * static_cast<double>(cpu) / (static_cast<double>(wall) * 1000.0) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  int exchanges = 1000;
  // The value after --exchanges is taken by ++i. The i + 1 < argc test makes sure that value
  // exists.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--exchanges") exchanges = std::atoi(argv[++i]);
  }
  const fs::path dir = fs::path(platform::PrivateTempDir()) / "com";
  fs::create_directories(dir);
  ::setenv("VELCON_COM_DIR", dir.c_str(), 1);

  testsupport::SimProcess device, silent;
  int code = 0;
  // If COM3's simulator fails to start, COM4's is never started. Both are still stopped below,
  // which is why Stop runs unconditionally.
  if (!device.StartOnPort(dir, 3) || !silent.StartOnPort(dir, 4, {"--fault", "silent"})) {
    std::fprintf(stderr, "scanner-sim did not come up\n");
    code = 1;
  } else {
    devlink::CDeviceLink quietLink;
    devlink::CCommandTransport quiet;
    quiet.SetLink(&quietLink);
    quiet.SetTimeout(kSilentWaitMs);
    if (!OpenPort(quietLink, 4)) {
      std::fprintf(stderr, "cannot open COM4\n");
      code = 1;
    } else {
      std::printf("waiting %d ms for a silent device:\n", kSilentWaitMs);
      uint8_t buffer[64];
      // The three waits run one after another on the same silent port. Each should last about the
      // full wait, so the CPU share shows how idle the link stays while it waits.
      MeasureWait("ReadExact", [&] { return quiet.ReadExact(buffer, 64, kSilentWaitMs, 0); });
      MeasureWait("ReadUpTo", [&] { return quiet.ReadUpTo(buffer, 64, kSilentWaitMs, 0); });
      MeasureWait("Handshake", [&] { return quiet.Handshake(0); });
    }

    devlink::CDeviceLink link;
    devlink::CCommandTransport transport;
    transport.SetLink(&link);
    if (!OpenPort(link, 3)) {
      std::fprintf(stderr, "cannot open COM3\n");
      code = 1;
    } else {
      int answered = 0;
      const uint64_t cpu0 = platform::ProcessCpuMicros();
      const uint64_t wall0 = platform::MonotonicMs();
      // Handshake's result is added to the count. The check below treats the run as good only when
      // the sum equals the number of exchanges.
      for (int i = 0; i < exchanges; ++i) answered += transport.Handshake(0);
      const uint64_t wall = platform::MonotonicMs() - wall0;
      const uint64_t cpu = platform::ProcessCpuMicros() - cpu0;
      std::printf(
          "%d probe exchanges ('?' -> '!') at 115200 baud: %d answered, %llu ms, "
          "%.3f ms per exchange, CPU %llu us\n",
          exchanges, answered, static_cast<unsigned long long>(wall),
          exchanges ? static_cast<double>(wall) / exchanges : 0.0,
          static_cast<unsigned long long>(cpu));
      if (answered != exchanges) code = 1;
    }
  }
  // These run on every path, whether or not the simulators started or the ports opened.
  device.Stop();
  silent.Stop();
  platform::RemovePrivateTempDir();
  return code;
}
