#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct PictureSize {
  int width = 640;
  int height = 480;
};

// Sensor size of an image size class (0: 640 x 480, 1: 752 x 480, 2: 1280 x 1024).
PictureSize SensorSize(int sizeClass);

// What is in front of the simulated engine and how well it is seen.
struct PictureScene {
  std::string symbology = "CODE128";  // a name FindSymbology knows
  std::string data = "VELCON-SIM-0001";
  double blurSigma = 0.0;  // out of focus: a Gaussian blur of this many sensor pixels
  int lightPercent = 100;  // exposure: every level is scaled by this, then clipped to 0..255
};

// Levels of the printed label as the sensor sees it in good light.
inline constexpr uint8_t kInkLevel = 24;
inline constexpr uint8_t kPaperLevel = 232;

// The picture the simulated engine "captured": a diagonal grey gradient with a paper label across
// its middle (rows H*3/8 .. H*5/8-1, columns W/8 .. W-W/8-1) carrying the scene's barcode, drawn
// by a real barcode writer so that a decoder reads the scene's data from it. Blur and light are
// applied at sensor resolution; with a subsampling shift every 2^shift-th pixel of every
// 2^shift-th row is taken; rows top first.
std::vector<uint8_t> CapturedPicture(PictureSize sensor, int shift, const PictureScene& scene = {});

}  // namespace sim
