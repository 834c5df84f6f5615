#pragma once

#include <optional>
#include <string>

namespace tools {

// The device's full picture sizes (the size classes 0, 1, 2 of the image page) and the
// subsampling ratios 1:1, 1:4, 1:16 (shift 0, 1, 2: width and height divided by 2^shift).
struct SensorSize {
  int width = 640;
  int height = 480;
};

inline constexpr int kSizeClassCount = 3;
inline constexpr SensorSize kSensorSizes[kSizeClassCount] = {{640, 480}, {752, 480}, {1280, 1024}};
inline constexpr int kMaxShift = 2;

inline SensorSize SensorSizeForClass(int sizeClass) {
  return sizeClass >= 0 && sizeClass < kSizeClassCount ? kSensorSizes[sizeClass] : kSensorSizes[0];
}

// "640x480" (one of the three sizes) and "1:1" / "1:4" / "1:16".
std::optional<SensorSize> ParseSensorSize(const std::string& text);
std::optional<int> ParseRatioShift(const std::string& text);

}  // namespace tools
