// The Imager's picture checks on any picture: decoding finds nothing or codes whose outline lies
// near the picture, and the quality figures stay in their ranges. Half the pictures carry real
// codes (one to four labels, the same or different, at any place and scale, over noise), since
// the decoder's paths for several codes in one picture are where it once aborted.

#include <exception>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "fuzz_support.h"
#include "tools/picture_decode.h"
#include "tools/picture_quality.h"

namespace {

constexpr ZXing::BarcodeFormat kFormats[] = {
    ZXing::BarcodeFormat::Code128, ZXing::BarcodeFormat::QRCode, ZXing::BarcodeFormat::EAN13,
    ZXing::BarcodeFormat::DataMatrix, ZXing::BarcodeFormat::PDF417};

void DrawLabels(FuzzedDataProvider& in, std::vector<uint8_t>& pixels, int width, int height) {
  const int labels = in.ConsumeIntegralInRange(1, 4);
  std::string text = in.ConsumeRandomLengthString(12);
  for (int l = 0; l < labels; ++l) {
    if (in.ConsumeBool()) text = in.ConsumeRandomLengthString(12);
    const auto format = kFormats[in.ConsumeIntegralInRange<size_t>(0, std::size(kFormats) - 1)];
    ZXing::BitMatrix modules;
    try {
      const std::string data = format == ZXing::BarcodeFormat::EAN13 ? "590123412345" : text;
      modules =
          ZXing::MultiFormatWriter(format).setMargin(0).encode(data.empty() ? "0" : data, 0, 0);
    } catch (const std::exception&) {
      continue;
    }
    const int scale = in.ConsumeIntegralInRange(1, 3);
    const int rows =
        modules.height() == 1 ? in.ConsumeIntegralInRange(4, 40) : modules.height() * scale;
    const int left = in.ConsumeIntegralInRange(-10, width);
    const int top = in.ConsumeIntegralInRange(-10, height);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < modules.width() * scale; ++x) {
        const int px = left + x, py = top + y;
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        const int row = modules.height() == 1 ? 0 : y / scale;
        pixels[static_cast<size_t>(py) * width + px] = modules.get(x / scale, row) ? 20 : 235;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tools::UseDecoderProgram(VELCON_DECODER_PROGRAM);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool labels = in.ConsumeBool();
  const int width = in.ConsumeIntegralInRange(0, labels ? 400 : 96);
  const int height = in.ConsumeIntegralInRange(0, labels ? 300 : 96);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 200);
  if (labels && !pixels.empty()) {
    DrawLabels(in, pixels, width, height);
    const std::vector<uint8_t> noise = in.ConsumeBytes<uint8_t>(64);
    for (size_t i = 0; i < noise.size(); ++i) pixels[(i * 7919) % pixels.size()] ^= noise[i];
  } else {
    // Few bytes stretched over the picture in blocks, so that it has edges and flat parts.
    const std::vector<uint8_t> seed = in.ConsumeRemainingBytes<uint8_t>();
    for (size_t i = 0; i < pixels.size() && !seed.empty(); ++i)
      pixels[i] = seed[(i / 3) % seed.size()];
  }

  for (const tools::FoundCode& code : tools::DecodePixels(pixels.data(), width, height)) {
    const tools::CodeBox box = tools::BoundingBox(code);
    FUZZ_CHECK(box.left >= -width && box.right <= 2 * width, "outline far off the picture");
    FUZZ_CHECK(!code.format.empty(), "a code without a format");
  }
  const tools::PictureQuality q = tools::MeasureQuality(pixels.data(), width, height);
  FUZZ_CHECK(q.sharpness >= 0 && q.sharpness <= 100, "sharpness out of range");
  FUZZ_CHECK(q.darkLevel <= q.brightLevel || pixels.empty(), "dark level above bright level");
  FUZZ_CHECK(q.blackPercent >= 0 && q.blackPercent <= 100, "black share out of range");
  FUZZ_CHECK(q.whitePercent >= 0 && q.whitePercent <= 100, "white share out of range");
  return 0;
}
