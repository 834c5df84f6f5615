/*
 * Parses a user's size and ratio texts into a sensor size or a subsampling shift, accepting only
 * the listed entries.
 */
#include "tools/picture_size.h"

namespace tools {

std::optional<SensorSize> ParseSensorSize(const std::string& text) {
  for (const SensorSize& size : kSensorSizes) {
    if (text == std::to_string(size.width) + "x" + std::to_string(size.height)) return size;
  }
  return std::nullopt;
}

std::optional<int> ParseRatioShift(const std::string& text) {
  // Indexed by shift, so "1:4" gives 1 and "1:16" gives 2.
  static const char* const kRatios[] = {"1:1", "1:4", "1:16"};
  for (int shift = 0; shift <= kMaxShift; ++shift) {
    if (text == kRatios[shift]) return shift;
  }
  return std::nullopt;
}

}  // namespace tools
