#pragma once

#include <cstdint>

namespace tools {

class GreyPicture;

enum class Rating { kLow, kGood, kHigh };

// How well a picture is focused and lit, for a technician adjusting a scanner between uploads.
struct PictureQuality {
  // Focus, 0 (no edges, or edges smeared over many pixels) to 100 (edges one pixel wide).
  int sharpness = 0;
  // Contrast: the levels below which the darkest 1 % and above which the brightest 1 % lie.
  int darkLevel = 0;
  int brightLevel = 0;
  // Exposure: the shares of pixels clipped at 0 and at 255, in percent, and the mean level.
  double blackPercent = 0;
  double whitePercent = 0;
  int meanLevel = 0;

  Rating sharpnessRating = Rating::kLow;
  Rating contrastRating = Rating::kLow;
  Rating exposureRating = Rating::kLow;
};

// Limits of the ratings. Sharpness is calibrated on the simulator's pictures at 1:1: a sharp one
// scores 100, one blurred by a sigma of 1 pixel about 50, of 2 pixels under 30
// (bench_picture_check prints the table).
inline constexpr int kSharpnessLowBelow = 40;
inline constexpr int kContrastLowBelow = 64;            // bright minus dark level
inline constexpr double kContrastClippedPercent = 1.0;  // clipped at both ends: harsh
inline constexpr int kExposureLowMeanBelow = 64;
inline constexpr int kExposureHighMeanAbove = 192;
inline constexpr double kExposureClippedPercent = 25.0;

// Measures width x height grey pixels, rows top first. Any size is measured; a picture without
// neighbours to compare (one row or column) scores sharpness 0.
PictureQuality MeasureQuality(const uint8_t* pixels, int width, int height);
PictureQuality MeasureQuality(const GreyPicture& picture);

// "low", "good" or "high": the English words (catalogue keys) of the ratings.
const char* RatingWord(Rating rating);

}  // namespace tools
