#pragma once

#include <cstdint>
#include <vector>

namespace sim {

struct PictureSize {
  int width = 640;
  int height = 480;
};

// Sensor size of an image size class (0: 640 x 480, 1: 752 x 480, 2: 1280 x 1024).
PictureSize SensorSize(int sizeClass);

// The picture the simulated engine "captured": a diagonal grey gradient with a black-and-white
// barcode across its middle, so that orientation, scaling and row order are all visible. With a
// subsampling shift every 2^shift-th pixel of every 2^shift-th row is taken; rows top first.
std::vector<uint8_t> CapturedPicture(PictureSize sensor, int shift);

}  // namespace sim
