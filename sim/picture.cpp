/*
 * Renders a grey sensor picture at full resolution: a diagonal gradient, a paper label band, and a
 * barcode from ZXing scaled to whole-pixel modules, followed by optional blur and light scaling.
 * CapturedPicture then subsamples that picture by a power of two. Data the writer cannot encode
 * leaves the label blank instead of failing.
 */
#include "sim/picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "sim/symbologies.h"

namespace sim {
namespace {

// Quiet zone around a code, in modules: what the symbologies ask for.
constexpr int kLinearQuietModules = 10;
constexpr int kMatrixQuietModules = 4;
// The code's corner sits on a multiple of this, so that subsampled pictures take whole modules.
constexpr int kAlignPixels = 4;

// kCode128 and any value outside the listed cases fall back to Code 128.
ZXing::BarcodeFormat FormatOf(Drawing drawing) {
  switch (drawing) {
    case Drawing::kQrCode:
      return ZXing::BarcodeFormat::QRCode;
    case Drawing::kDataMatrix:
      return ZXing::BarcodeFormat::DataMatrix;
    case Drawing::kPdf417:
      return ZXing::BarcodeFormat::PDF417;
    case Drawing::kAztec:
      return ZXing::BarcodeFormat::Aztec;
    case Drawing::kCode128:
      break;
  }
  return ZXing::BarcodeFormat::Code128;
}

struct Rect {
  int left, top, width, height;
};

// The modules of the scene's code, one bit per module (for linear codes one row). Empty when the
// data cannot be written in the symbology (the label then stays blank, as an unreadable one).
ZXing::BitMatrix EncodeScene(const PictureScene& scene, bool* linear) {
  const Symbology* symbology = FindSymbology(scene.symbology);
  // A symbology name that FindSymbology does not know is drawn as Code 128.
  const Drawing drawing = symbology ? symbology->drawing : Drawing::kCode128;
  *linear = drawing == Drawing::kCode128;
  try {
    // Any exception from the writer, such as data the format cannot hold, gives an empty matrix.
    return ZXing::MultiFormatWriter(FormatOf(drawing)).setMargin(0).encode(scene.data, 0, 0);
  } catch (const std::exception&) {
    return {};
  }
}

void DrawCode(const PictureScene& scene, PictureSize sensor, Rect label, std::vector<uint8_t>& px) {
  bool linear = false;
  const ZXing::BitMatrix modules = EncodeScene(scene, &linear);
  if (modules.width() <= 0 || modules.height() <= 0) return;
  const int quiet = linear ? kLinearQuietModules : kMatrixQuietModules;
  // The module size is the largest whole number of pixels that fits the code and its quiet zones
  // into the label. On 640 x 480 the label is 480 x 120, so a 21-module QR code gets min(480/29,
  // 120/29) = 4 pixels.
  const int across = label.width / (modules.width() + 2 * quiet);
  const int module =
      linear ? across : std::min(across, label.height / (modules.height() + 2 * quiet));
  if (module < 1) return;
  const int codeWidth = modules.width() * module;
  // A linear code is one row of modules stretched to the label height, less an eighth at the top
  // and at the bottom: 120 - 2 * 15 = 90 rows.
  const int codeHeight = linear ? label.height - 2 * (label.height / 8) : modules.height() * module;
  // The code is centred in the label, then rounded down to a multiple of kAlignPixels: the
  // 84-pixel QR code above gets left (80 + 198) / 4 * 4 = 276 and top (180 + 18) / 4 * 4 = 196.
  const int left = (label.left + (label.width - codeWidth) / 2) / kAlignPixels * kAlignPixels;
  const int top = (label.top + (label.height - codeHeight) / 2) / kAlignPixels * kAlignPixels;
  for (int y = 0; y < codeHeight; ++y) {
    const int row = linear ? 0 : y / module;
    for (int x = 0; x < codeWidth; ++x) {
      if (modules.get(x / module, row)) {
        px[static_cast<size_t>(top + y) * static_cast<size_t>(sensor.width) +
           static_cast<size_t>(left + x)] = kInkLevel;
      }
    }
  }
}

// A separable Gaussian blur, edges repeated.
void Blur(std::vector<uint8_t>& px, PictureSize sensor, double sigma) {
  // The kernel reaches three sigma each side: sigma 1 gives radius 3 and seven taps. The early
  // return happens only for sigma <= 0.
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  if (radius < 1) return;
  std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
  float sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    kernel[static_cast<size_t>(i + radius)] =
        static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
    sum += kernel[static_cast<size_t>(i + radius)];
  }
  // The kernel is normalised to sum 1, so a flat area keeps its level.
  for (float& k : kernel) k /= sum;
  const int w = sensor.width, h = sensor.height;
  // The horizontal pass writes to floats, so the vertical pass reads unrounded values; only the
  // final result is rounded and clipped.
  std::vector<float> across(px.size());
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = px.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x) {
      float v = 0;
      for (int i = -radius; i <= radius; ++i) {
        v += kernel[static_cast<size_t>(i + radius)] * row[std::clamp(x + i, 0, w - 1)];
      }
      across[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = v;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float v = 0;
      for (int i = -radius; i <= radius; ++i) {
        v += kernel[static_cast<size_t>(i + radius)] *
             across[static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * static_cast<size_t>(w) +
                    static_cast<size_t>(x)];
      }
      px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
    }
  }
}

std::vector<uint8_t> SensorPicture(PictureSize sensor, const PictureScene& scene) {
  const int w = sensor.width, h = sensor.height;
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  // Brighter towards the bottom right.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Each axis contributes up to 255 and the sum is halved: top-left is 0, and the bottom-right
      // of 640 x 480 is (254 + 254) / 2 = 254.
      const long sum = static_cast<long>(x) * 255 / w + static_cast<long>(y) * 255 / h;
      px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(sum / 2);
    }
  }
  const Rect label{w / 8, h * 3 / 8, w - 2 * (w / 8), h * 5 / 8 - h * 3 / 8};
  for (int y = label.top; y < label.top + label.height; ++y) {
    std::fill_n(px.begin() + static_cast<long>(y) * w + label.left, label.width, kPaperLevel);
  }
  DrawCode(scene, sensor, label, px);
  if (scene.blurSigma > 0) Blur(px, sensor, scene.blurSigma);
  if (scene.lightPercent != 100) {
    // Brightening clips: paper at 232 and 150 percent gives 348, which is written as 255.
    for (uint8_t& p : px) p = static_cast<uint8_t>(std::min(255, p * scene.lightPercent / 100));
  }
  return px;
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

std::vector<uint8_t> CapturedPicture(PictureSize sensor, int shift, const PictureScene& scene) {
  std::vector<uint8_t> pixels;
  // A shift outside 0..15, an empty sensor, or a shift that leaves no whole row or column gives an
  // empty picture.
  if (shift < 0 || shift > 15 || sensor.width <= 0 || sensor.height <= 0) return pixels;
  const int width = sensor.width >> shift;
  const int height = sensor.height >> shift;
  if (width <= 0 || height <= 0) return pixels;
  // The whole sensor picture is drawn and blurred before subsampling. For example, 1280 x 1024 at
  // shift 2 gives 320 x 256, with pixel (x, y) taken from (4x, 4y).
  const std::vector<uint8_t> full = SensorPicture(sensor, scene);
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          full[static_cast<size_t>(y << shift) * static_cast<size_t>(sensor.width) +
               static_cast<size_t>(x << shift)];
    }
  }
  return pixels;
}

}  // namespace sim
