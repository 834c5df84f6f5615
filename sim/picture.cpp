#include "sim/picture.h"

#include <cstddef>

namespace sim {
namespace {

// Bar widths in modules, alternating bar and space, repeated across the band.
constexpr int kBarPattern[] = {2, 1, 1, 2, 3, 1, 1, 1, 2, 2, 1, 3, 2, 1, 1, 1};

uint8_t SensorPixel(PictureSize sensor, int x, int y) {
  const int bandTop = sensor.height * 3 / 8;
  const int bandBottom = sensor.height * 5 / 8;
  const int quietZone = sensor.width / 8;
  if (y >= bandTop && y < bandBottom && x >= quietZone && x < sensor.width - quietZone) {
    const int module = (sensor.width / 160 > 0) ? sensor.width / 160 : 1;
    int pos = (x - quietZone) / module;
    int total = 0;
    for (int w : kBarPattern) total += w;
    pos %= total;
    bool bar = true;
    for (int w : kBarPattern) {
      if (pos < w) break;
      pos -= w;
      bar = !bar;
    }
    return bar ? 0 : 255;
  }
  // Brighter towards the bottom right.
  const long sum =
      static_cast<long>(x) * 255 / sensor.width + static_cast<long>(y) * 255 / sensor.height;
  return static_cast<uint8_t>(sum / 2);
}

}  // namespace

PictureSize SensorSize(int sizeClass) {
  switch (sizeClass) {
    case 1:
      return {752, 480};
    case 2:
      return {1280, 1024};
    default:
      return {640, 480};
  }
}

std::vector<uint8_t> CapturedPicture(PictureSize sensor, int shift) {
  std::vector<uint8_t> pixels;
  if (shift < 0 || shift > 15) return pixels;
  const int width = sensor.width >> shift;
  const int height = sensor.height >> shift;
  if (width <= 0 || height <= 0) return pixels;
  pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * width + x] = SensorPixel(sensor, x << shift, y << shift);
    }
  }
  return pixels;
}

}  // namespace sim
