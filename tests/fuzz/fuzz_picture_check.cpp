// The Imager's picture checks on any picture: decoding finds nothing or codes whose outline lies
// near the picture, and the quality figures stay in their ranges.

#include "fuzz_support.h"
#include "tools/picture_decode.h"
#include "tools/picture_quality.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int width = in.ConsumeIntegralInRange(0, 96);
  const int height = in.ConsumeIntegralInRange(0, 96);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Few bytes stretched over the picture in blocks, so that it has edges and flat parts.
  const std::vector<uint8_t> seed = in.ConsumeRemainingBytes<uint8_t>();
  for (size_t i = 0; i < pixels.size() && !seed.empty(); ++i)
    pixels[i] = seed[(i / 3) % seed.size()];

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
