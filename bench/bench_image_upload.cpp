// How long a picture upload from scanner-sim takes, paced at the line rate and unpaced, beside
// the time the line itself needs (10 bits a byte).
//
//   bench_image_upload [--size 1280x1024] [--ratio 1:1] [--baud 115200]
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/sim_session.h"
#include "tools/image_upload.h"
#include "tools/picture_size.h"

namespace {

struct Figures {
  bool ok = false;
  double seconds = 0;
  size_t bytes = 0;
};

Figures Upload(toolbench::BenchSim& sim, tools::SensorSize size, int shift) {
  Figures figures;
  tools::ImageUpload upload(sim.Session().Transport());
  const uint64_t start = platform::MonotonicMs();
  if (upload.Start(size, shift, 0) != tools::UploadStart::kStarted) return figures;
  // Waits in 1 s steps until the upload reports it has finished; the end time is taken only after
  // that, so the time covers the whole transfer from before Start.
  while (!upload.WaitFinished(1000)) {
  }
  const uint64_t end = platform::MonotonicMs();
  tools::UploadResult result = upload.Collect();
  // A run counts as done only when the result holds a picture and is marked complete. The received
  // count is kept either way so an incomplete run can print how far it got.
  figures.ok = result.picture && result.complete;
  figures.bytes = result.received;
  // The transport's last read ends at the count, so no inactivity time is included.
  figures.seconds = static_cast<double>(end - start) / 1000.0;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sizeText = "1280x1024", ratioText = "1:1";
  int baud = 115200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--size"))
      sizeText = argv[i + 1];
    else if (!std::strcmp(argv[i], "--ratio"))
      ratioText = argv[i + 1];
    else if (!std::strcmp(argv[i], "--baud"))
      baud = std::atoi(argv[i + 1]);
  }
  const auto size = tools::ParseSensorSize(sizeText);
  const auto shift = tools::ParseRatioShift(ratioText);
  if (!size || !shift || baud <= 0) {
    std::fprintf(stderr, "usage: bench_image_upload [--size WxH] [--ratio 1:N] [--baud B]\n");
    return 2;
  }
  // The expected size is one byte per pixel after each side is shifted right. For example, 1280 x
  // 1024 with shift 1 gives 640 x 512 = 327680 bytes.
  const size_t bytes =
      static_cast<size_t>(size->width >> *shift) * static_cast<size_t>(size->height >> *shift);
  // Ten bits on the line for each byte. At 115200 baud, 327680 bytes need 327680 * 10 / 115200 ≈
  // 28.4 s.
  const double lineSeconds = static_cast<double>(bytes) * 10.0 / baud;
  std::printf("picture %s at %s: %zu bytes; line-rate limit at %d baud: %.2f s\n", sizeText.c_str(),
              ratioText.c_str(), bytes, baud, lineSeconds);

  toolbench::BenchSim sim;
  int failures = 0;
  // Both runs send the picture size to the simulator. Only the paced run also passes the baud as
  // its pace.
  struct {
    const char* name;
    std::vector<std::string> args;
  } runs[] = {{"unpaced", {"--image-size", sizeText}},
              {"paced", {"--image-size", sizeText, "--pace", std::to_string(baud)}}};
  for (const auto& run : runs) {
    // Each run starts its own simulator and stops it afterwards, so the two uploads share no
    // device state.
    if (!sim.Start(run.args, baud)) return 1;
    const Figures figures = Upload(sim, *size, *shift);
    sim.Stop();
    if (!figures.ok) {
      std::printf("%-8s upload incomplete: %zu of %zu bytes\n", run.name, figures.bytes, bytes);
      ++failures;
      continue;
    }
    // The last figure is the upload time over the line-rate time: 1.000 means exactly the line
    // rate, and less than 1 means faster than the line could carry.
    std::printf("%-8s %8.2f s  %10.0f bytes/s  %.3f x line-rate limit\n", run.name, figures.seconds,
                static_cast<double>(bytes) / figures.seconds, figures.seconds / lineSeconds);
  }
  // A failed simulator start returns 1 at once. Otherwise the exit code is 1 when any run came
  // back incomplete.
  return failures ? 1 : 0;
}
