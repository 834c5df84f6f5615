#include "tools/picture_decode.h"

#include <algorithm>
#include <exception>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include "tools/grey_picture.h"

namespace tools {

namespace {

std::vector<FoundCode> Read(const uint8_t* pixels, int width, int height, bool mirrored) {
  std::vector<FoundCode> found;
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  ZXing::Results results;
  try {
    results = ZXing::ReadBarcodes(ZXing::ImageView(pixels, width, height, ZXing::ImageFormat::Lum),
                                  hints);
  } catch (const std::exception&) {
    // The decoder refuses pictures it cannot work on: nothing found.
    return found;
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

std::vector<FoundCode> DecodePixels(const uint8_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return {};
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

std::vector<FoundCode> DecodePicture(const GreyPicture& picture) {
  const std::vector<uint8_t> pixels = picture.TopFirstPixels();
  return DecodePixels(pixels.data(), picture.Width(), picture.Height());
}

CodeBox BoundingBox(const FoundCode& code) {
  CodeBox box{code.corners[0].x, code.corners[0].y, code.corners[0].x, code.corners[0].y};
  for (const PicturePoint& p : code.corners) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

}  // namespace tools
