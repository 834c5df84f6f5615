#include "tools/picture_quality.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/grey_picture.h"
#include "tools/messages.h"

namespace tools {
namespace {

// A clean step edge gives as much Laplacian energy as gradient energy (central differences).
constexpr double kSharpEdgeRatio = 1.0;

// Steps smaller than this share of the picture's contrast are not edges but the grain of the
// grey levels (a dark picture, a shallow gradient), which would look sharp at any focus.
constexpr int kEdgeShareOfContrast = 16;
constexpr int kMinEdgeStep = 2;

// The focus measure: the energy of the Laplacian against the energy of the gradient, over the
// pixels on edges. Both grow with the number and the contrast of edges, so their ratio does not
// depend on how much of the picture the code fills or how it is lit; it falls with the square of
// the blur's width.
int Sharpness(const uint8_t* px, int width, int height, int contrast) {
  if (width < 3 || height < 3) return 0;
  const int step = std::max(kMinEdgeStep, contrast / kEdgeShareOfContrast);
  const int minEdge = step * step;
  double laplacianEnergy = 0, gradientEnergy = 0;
  const size_t w = static_cast<size_t>(width);
  for (int y = 1; y < height - 1; ++y) {
    const uint8_t* row = px + static_cast<size_t>(y) * w;
    const uint8_t* above = row - w;
    const uint8_t* below = row + w;
    int64_t lap = 0, grad = 0;
    for (size_t x = 1; x + 1 < w; ++x) {
      const int c = row[x];
      const int l = row[x - 1] + row[x + 1] + above[x] + below[x] - 4 * c;
      const int dx = row[x + 1] - row[x - 1];
      const int dy = below[x] - above[x];
      const int g = dx * dx + dy * dy;
      if (g < minEdge) continue;
      lap += l * l;
      grad += g;
    }
    laplacianEnergy += static_cast<double>(lap);
    gradientEnergy += static_cast<double>(grad);
  }
  if (gradientEnergy <= 0) return 0;
  const double score = 100.0 * std::sqrt(laplacianEnergy / gradientEnergy / kSharpEdgeRatio);
  return static_cast<int>(std::lround(std::min(100.0, score)));
}

}  // namespace

PictureQuality MeasureQuality(const uint8_t* pixels, int width, int height) {
  PictureQuality q;
  if (!pixels || width <= 0 || height <= 0) return q;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  uint64_t histogram[256] = {};
  uint64_t sum = 0;
  for (size_t i = 0; i < count; ++i) {
    ++histogram[pixels[i]];
    sum += pixels[i];
  }
  const uint64_t onePercent = std::max<uint64_t>(1, count / 100);
  uint64_t seen = 0;
  for (int level = 0; level < 256; ++level) {
    seen += histogram[level];
    if (seen >= onePercent) {
      q.darkLevel = level;
      break;
    }
  }
  seen = 0;
  for (int level = 255; level >= 0; --level) {
    seen += histogram[level];
    if (seen >= onePercent) {
      q.brightLevel = level;
      break;
    }
  }
  q.blackPercent = 100.0 * static_cast<double>(histogram[0]) / static_cast<double>(count);
  q.whitePercent = 100.0 * static_cast<double>(histogram[255]) / static_cast<double>(count);
  q.meanLevel = static_cast<int>(sum / count);
  q.sharpness = Sharpness(pixels, width, height, q.brightLevel - q.darkLevel);

  q.sharpnessRating = q.sharpness < kSharpnessLowBelow ? Rating::kLow : Rating::kGood;
  if (q.brightLevel - q.darkLevel < kContrastLowBelow) {
    q.contrastRating = Rating::kLow;
  } else if (q.blackPercent > kContrastClippedPercent && q.whitePercent > kContrastClippedPercent) {
    q.contrastRating = Rating::kHigh;
  } else {
    q.contrastRating = Rating::kGood;
  }
  if (q.meanLevel < kExposureLowMeanBelow || q.blackPercent > kExposureClippedPercent) {
    q.exposureRating = Rating::kLow;
  } else if (q.meanLevel > kExposureHighMeanAbove || q.whitePercent > kExposureClippedPercent) {
    q.exposureRating = Rating::kHigh;
  } else {
    q.exposureRating = Rating::kGood;
  }
  return q;
}

PictureQuality MeasureQuality(const GreyPicture& picture) {
  const std::vector<uint8_t> pixels = picture.TopFirstPixels();
  return MeasureQuality(pixels.data(), picture.Width(), picture.Height());
}

const char* RatingWord(Rating rating) {
  switch (rating) {
    case Rating::kLow:
      return kWordLow;
    case Rating::kHigh:
      return kWordHigh;
    case Rating::kGood:
      break;
  }
  return kWordGood;
}

}  // namespace tools
