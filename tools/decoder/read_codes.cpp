#include "tools/decoder/read_codes.h"

#include <algorithm>
#include <exception>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

namespace tools::decoder {

namespace {

// The decoder (as Debian builds it, with its assertions on) aborts the program when it compares
// two linear results that each span several scan lines, which it does while it gathers more than
// one linear code, or the same code from more than one scale of the picture. So linear codes are
// read one a picture at full scale, and matrix codes, whose comparison is safe, all of them.
ZXing::Results ReadFormats(const ZXing::ImageView& image, ZXing::BarcodeFormats formats,
                           int maxSymbols) {
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  hints.setTryDownscale(false);
  hints.setMaxNumberOfSymbols(static_cast<uint8_t>(maxSymbols));
  try {
    return ZXing::ReadBarcodes(image, hints);
  } catch (const std::exception&) {
    // The decoder refuses pictures it cannot work on: nothing found.
    return {};
  }
}

constexpr int kMostMatrixCodes = 16;

std::vector<FoundCode> Read(const uint8_t* pixels, int width, int height, bool mirrored) {
  std::vector<FoundCode> found;
  const ZXing::ImageView image(pixels, width, height, ZXing::ImageFormat::Lum);
  ZXing::Results results = ReadFormats(image, ZXing::BarcodeFormat::LinearCodes, 1);
  for (ZXing::Result& result :
       ReadFormats(image, ZXing::BarcodeFormat::MatrixCodes, kMostMatrixCodes)) {
    results.push_back(std::move(result));
  }
  for (const ZXing::Result& result : results) {
    if (!result.isValid()) continue;
    FoundCode code;
    code.format = ZXing::ToString(result.format());
    code.text = result.text();
    const auto& position = result.position();
    for (int i = 0; i < 4; ++i) {
      code.corners[i] = {mirrored ? width - 1 - position[i].x : position[i].x, position[i].y};
    }
    found.push_back(std::move(code));
  }
  return found;
}

}  // namespace

std::vector<FoundCode> ReadCodes(const uint8_t* pixels, int width, int height) {
  std::vector<FoundCode> found = Read(pixels, width, height, false);
  if (!found.empty()) return found;
  // The decoder turns pictures but does not find every code seen in a mirror (a label read
  // through its back, a picture taken via a mirror): look at the mirror image too.
  std::vector<uint8_t> mirror(pixels, pixels + static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    auto row = mirror.begin() + static_cast<long>(y) * width;
    std::reverse(row, row + width);
  }
  return Read(mirror.data(), width, height, true);
}

}  // namespace tools::decoder
