// How long the Imager's picture checks take on a full 1280 x 1024 picture: decoding every code
// and measuring the quality, for a linear and a 2D code and for a picture without one (the
// decoder then also looks at the mirror image). The goal is under 100 ms for both together.
// It also prints the sharpness of blurred pictures, the calibration of the 0-100 scale.
//
//   bench_picture_check [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/picture.h"
#include "tools/picture_decode.h"
#include "tools/picture_quality.h"

namespace {

constexpr sim::PictureSize kSensor{1280, 1024};

double MedianMs(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
  }
  struct Scene {
    const char* name;
    sim::PictureScene scene;
  };
  const Scene scenes[] = {{"Code 128", {"CODE128", "VELCON-SIM-0001"}},
                          {"QR Code", {"QR", "VELCON-SIM-0001"}},
                          {"no code (blank label)", {"CODE128", "\xff"}}};
  std::printf("1280 x 1024 picture, median of %d runs\n", runs);
  std::printf("%-24s %10s %10s %10s  %s\n", "picture", "decode ms", "quality ms", "total ms",
              "found");
  bool allUnder = true;
  for (const Scene& s : scenes) {
    const std::vector<uint8_t> px = sim::CapturedPicture(kSensor, 0, s.scene);
    std::vector<double> decodeMs, qualityMs, totalMs;
    size_t found = 0;
    for (int r = 0; r < runs; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      found = tools::DecodePixels(px.data(), kSensor.width, kSensor.height).size();
      const auto t1 = std::chrono::steady_clock::now();
      const tools::PictureQuality q =
          tools::MeasureQuality(px.data(), kSensor.width, kSensor.height);
      const auto t2 = std::chrono::steady_clock::now();
      (void)q;
      decodeMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      qualityMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      totalMs.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    }
    const double total = MedianMs(totalMs);
    if (found > 0 && total >= 100.0) allUnder = false;
    std::printf("%-24s %10.1f %10.1f %10.1f  %zu\n", s.name, MedianMs(decodeMs),
                MedianMs(qualityMs), total, found);
  }
  std::printf("\nsharpness by blur (sigma in sensor pixels), 640 x 480 at 1:1 / 1:4:\n");
  for (double sigma : {0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0}) {
    std::printf("  sigma %.1f:", sigma);
    for (const char* symbology : {"CODE128", "QR"}) {
      for (int shift : {0, 1}) {
        const std::vector<uint8_t> px =
            sim::CapturedPicture({640, 480}, shift, {symbology, "VELCON-SIM-0001", sigma});
        const tools::PictureQuality q =
            tools::MeasureQuality(px.data(), 640 >> shift, 480 >> shift);
        std::printf("  %s 1:%d %3d", symbology, 1 << (2 * shift), q.sharpness);
      }
    }
    std::printf("\n");
  }
  std::printf("\ngoal (decode + quality under 100 ms with a code): %s\n",
              allUnder ? "met" : "MISSED");
  return allUnder ? 0 : 1;
}
