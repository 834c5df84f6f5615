// Flash throughput against scanner-sim: a 1 MiB part with the packet protocol at 115200 baud with
// the line paced (1024-byte frames), on one device and on three devices flashed at once, and with
// the bulk protocol over the data pipe. Reports bytes per second of the sending phase beside the
// line rate, and Burnwell's own CPU time (per device, as a share of one core).
//
//   flash_bench [SIZE_BYTES]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "flasher/byte_channel.h"
#include "flasher/flash_job.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/sim_process.h"

namespace fs = std::filesystem;
using flasher::FlashJob;
using flasher::FlashRequest;

namespace {

// Figures of one flash job. bytesPerSecond stays 0 when no data frame was seen before the sending
// phase ended.
struct Measured {
  int result = 0;
  double seconds = 0;         // the sending phase: parameters and data frames
  double bytesPerSecond = 0;  // over the data frames only, from the first acknowledged frame
  double cpuSeconds = 0;
};

// Runs the job and times its sending phase (state 1 until state 2).
Measured Time(FlashJob& job, size_t size) {
  Measured m;
  const uint64_t cpuStart = platform::ProcessCpuMicros();
  // The job runs on its own thread while this thread samples its state every 5 ms, so every time
  // stamp below is accurate only to about 5 ms.
  std::thread worker([&] { m.result = job.Run(); });
  uint64_t sendStart = 0, sendEnd = 0, firstFrameAt = 0;
  int firstFrameBytes = 0;
  while (sendEnd == 0) {
    const int state = job.State();
    const uint64_t now = platform::MonotonicMs();
    // The first sample taken in the sending state marks the start of the phase, which includes the
    // parameter exchange.
    if (state == flasher::kStateSending && sendStart == 0) sendStart = now;
    // The first sample with bytes sent starts the throughput clock. The bytes already sent by then
    // are left out of the count, because they went before the clock started.
    if (state == flasher::kStateSending && firstFrameAt == 0 && job.BytesSent() > 0) {
      firstFrameAt = now;
      firstFrameBytes = job.BytesSent();
    }
    // The phase ends at the first sample in a state at or beyond device-busy once a data length is
    // known.
    if (state >= flasher::kStateDeviceBusy && job.DataLength() > 0) sendEnd = now;
    // Without this exit, a job that fails before ever reaching that state would keep the loop
    // sampling forever.
    if (job.LastResult() < 0 && job.State() == flasher::kStateFinished) break;
    platform::SleepMs(5);
  }
  worker.join();
  m.cpuSeconds = static_cast<double>(platform::ProcessCpuMicros() - cpuStart) / 1e6;
  // Timings that were never seen stay 0 rather than turning into a negative or meaningless span.
  if (sendEnd > sendStart && sendStart != 0)
    m.seconds = static_cast<double>(sendEnd - sendStart) / 1000.0;
  if (sendEnd > firstFrameAt && firstFrameAt != 0) {
    // For example, size 1048576 with 1024 bytes already sent at the first frame, and 95 s from
    // then to the end, gives 1047552 / 95 ≈ 11027 bytes/s.
    m.bytesPerSecond = static_cast<double>(size - static_cast<size_t>(firstFrameBytes)) /
                       (static_cast<double>(sendEnd - firstFrameAt) / 1000.0);
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  // The default size is 1 MiB (1048576 bytes). A non-numeric argument makes strtoul return 0.
  const size_t size = argc > 1 ? static_cast<size_t>(std::strtoul(argv[1], nullptr, 10)) : 1u << 20;
  const fs::path dir = platform::PrivateTempDir();
  fs::create_directories(dir / "com");
  ::setenv("VELCON_COM_DIR", (dir / "com").c_str(), 1);
  ::setenv("XPIPE_SOCKET", (dir / "xpipe.sock").c_str(), 1);

  // The image is filled with a fixed linear-congruential sequence, taking the top byte of each
  // state. The same seed gives the same image on every run.
  std::vector<char> image(size);
  uint32_t x = 12345;
  for (auto& b : image) {
    x = x * 1103515245u + 12345u;
    b = static_cast<char>(x >> 24);
  }
  // The four-byte header marks a packet-upgrade application image and overwrites the first
  // generated bytes.
  image[0] = 'U', image[1] = 'E', image[2] = 'X', image[3] = 'E';
  const std::string file = (dir / "image.bin").string();
  std::ofstream(file, std::ios::binary).write(image.data(), static_cast<std::streamsize>(size));

  FlashRequest request;
  request.firmwarePath = file;
  request.logPath = (dir / "UpgradeLog.log").string();
  request.unpackDir = (dir / "vKit").string();

  constexpr int kBaud = 115200;
  std::printf("Flashing %zu bytes\n", size);
  {
    testsupport::SimProcess sim;
    // The simulator listens on the com3 link under VELCON_COM_DIR, which is why request.port is 3
    // below.
    if (!sim.Start({"--link", (dir / "com" / "com3").string(), "--engine", "TK5182", "--boot-start",
                    "boot", "--pace", "--boot-pace"})) {
      std::fprintf(stderr, "flash_bench: cannot start scanner-sim\n");
      return 1;
    }
    FlashJob job;
    request.port = 3;
    request.engine = "TK5182";
    job.Prepare(request);
    const uint64_t wallStart = platform::MonotonicMs();
    const Measured m = Time(job, size);
    const double wall = static_cast<double>(platform::MonotonicMs() - wallStart) / 1000.0;
    // With 10 bits a byte, 115200 baud carries 11520 bytes/s, the reference used for every
    // percentage.
    const double line = kBaud / 10.0;
    std::printf(
        "packet, 1024-byte frames, %d baud paced: result %d, %.1f s, %.0f bytes/s = %.1f %% "
        "of the line rate (%.0f bytes/s), Burnwell CPU %.2f s = %.2f %% of a core\n",
        kBaud, m.result, m.seconds, m.bytesPerSecond, 100.0 * m.bytesPerSecond / line, line,
        m.cpuSeconds, 100.0 * m.cpuSeconds / wall);
    sim.Stop();
  }
  {
    // Three devices at once, each on its own port, channel, log and worker, as
    // burnwell-cli --port 3,4,5 runs them.
    constexpr int kDevices = 3;
    std::vector<std::unique_ptr<testsupport::SimProcess>> sims;
    std::vector<std::unique_ptr<FlashJob>> jobs;
    for (int i = 0; i < kDevices; ++i) {
      // The devices use ports 4, 5 and 6, so they do not collide with com3 used in the
      // single-device run.
      const fs::path link = dir / "com" / ("com" + std::to_string(4 + i));
      sims.push_back(std::make_unique<testsupport::SimProcess>());
      if (!sims.back()->Start({"--link", link.string(), "--engine", "TK5182", "--boot-start",
                               "boot", "--pace", "--boot-pace"})) {
        std::fprintf(stderr, "flash_bench: cannot start scanner-sim %d\n", i + 1);
        return 1;
      }
      // Each copy gets its own port, log file and unpack folder so the parallel jobs never write
      // to the same files.
      FlashRequest r = request;
      r.port = 4 + i;
      r.engine = "TK5182";
      r.logPath = (dir / ("UpgradeLog-COM" + std::to_string(r.port) + ".log")).string();
      r.unpackDir = (dir / ("vKit-" + std::to_string(r.port))).string();
      jobs.push_back(std::make_unique<FlashJob>());
      jobs.back()->Prepare(r);
    }
    std::vector<Measured> measured(kDevices);
    const uint64_t cpuStart = platform::ProcessCpuMicros();
    const uint64_t wallStart = platform::MonotonicMs();
    std::vector<std::thread> runs;
    for (int i = 0; i < kDevices; ++i)
      runs.emplace_back([&, i] { measured[static_cast<size_t>(i)] = Time(*jobs[i], size); });
    for (auto& t : runs) t.join();
    const double cpu = static_cast<double>(platform::ProcessCpuMicros() - cpuStart) / 1e6;
    const double wall = static_cast<double>(platform::MonotonicMs() - wallStart) / 1000.0;
    const double line = kBaud / 10.0;
    // Starting from the line rate, the minimum drops to the slowest device. A device with no
    // measured throughput brings it down to 0.
    double slowest = line;
    for (int i = 0; i < kDevices; ++i) {
      const Measured& m = measured[static_cast<size_t>(i)];
      std::printf(
          "packet, %d devices at once, device %d: result %d, %.1f s, %.0f bytes/s = %.1f %% of "
          "the line rate\n",
          kDevices, i + 1, m.result, m.seconds, m.bytesPerSecond, 100.0 * m.bytesPerSecond / line);
      slowest = std::min(slowest, m.bytesPerSecond);
    }
    std::printf(
        "packet, %d devices at once: slowest device %.1f %% of the line rate, Burnwell CPU %.2f s "
        "in %.1f s = %.2f %% of a core per device\n",
        kDevices, 100.0 * slowest / line, cpu, wall, 100.0 * cpu / wall / kDevices);
    for (auto& sim : sims) sim->Stop();
  }
  {
    testsupport::SimProcess sim;
    // The bulk run goes over the socket named in XPIPE_SOCKET. Port 0 is used because no serial
    // port is involved.
    if (!sim.Start({"--xpipe", (dir / "xpipe.sock").string(), "--engine", "TK3705"})) {
      std::fprintf(stderr, "flash_bench: cannot start scanner-sim on the pipe\n");
      return 1;
    }
    FlashJob job;
    request.port = 0;
    request.engine = "TK3705";
    // The same file path is reused, so the image is given a different four-byte header and written
    // again before Prepare reads it.
    image[0] = 0x1F, image[1] = static_cast<char>(0x8B), image[2] = 0x08, image[3] = 0x00;
    std::ofstream(file, std::ios::binary).write(image.data(), static_cast<std::streamsize>(size));
    job.Prepare(request);
    const Measured m = Time(job, size);
    // Burnwell times the data frames itself and logs "Speed: N bytes/s".
    std::ifstream log(request.logPath);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The speed is read from just past the 7 characters of "Speed: ". It stays 0 if the log holds
    // no such line.
    const size_t at = text.find("Speed: ");
    const long speed =
        at == std::string::npos ? 0 : std::strtol(text.c_str() + at + 7, nullptr, 10);
    std::printf(
        "bulk over the data pipe, 4000-byte frames: result %d, sending phase %.2f s "
        "(with the device's stage pauses), data frames %ld bytes/s, Burnwell CPU %.2f s\n",
        m.result, m.seconds, speed, m.cpuSeconds);
    sim.Stop();
  }
  // The data pipe is reset once all three parts are done.
  flasher::ResetDataPipe();
  platform::RemovePrivateTempDir();
  // Only start-up failures give a non-zero exit; flash results are printed but do not change the
  // exit code.
  return 0;
}
