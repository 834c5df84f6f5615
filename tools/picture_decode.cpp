#include "tools/picture_decode.h"

#include <algorithm>
#include <exception>
#include <sstream>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include "common/hex.h"
#include "platform/isolated_call.h"

namespace tools {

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
// Far more than the largest picture takes; a decoder still busy then is stuck.
constexpr int kDecodeTimeoutMs = 20000;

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

std::vector<FoundCode> ReadBothWays(const uint8_t* pixels, int width, int height) {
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

// The codes as lines of text, to come back from the decoder's process: the format, the eight
// corner coordinates and the text in hexadecimal, separated by spaces.
std::string CodesToText(const std::vector<FoundCode>& codes) {
  std::string text;
  for (const FoundCode& code : codes) {
    text += code.format;
    for (const PicturePoint& p : code.corners) {
      text += ' ' + std::to_string(p.x) + ' ' + std::to_string(p.y);
    }
    text += ' ';
    for (unsigned char c : code.text) {
      text += common::HexDigitChar(c >> 4);
      text += common::HexDigitChar(c & 0x0F);
    }
    text += '\n';
  }
  return text;
}

std::vector<FoundCode> CodesFromText(const std::string& text, bool* failed) {
  std::vector<FoundCode> codes;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    FoundCode code;
    std::string hex;
    fields >> code.format;
    for (PicturePoint& p : code.corners) fields >> p.x >> p.y;
    fields >> hex;
    if (!fields || hex.size() % 2 != 0) {
      *failed = true;
      return {};
    }
    for (size_t i = 0; i < hex.size(); i += 2) {
      code.text +=
          static_cast<char>(common::HexDigitValue(hex[i]) * 16 + common::HexDigitValue(hex[i + 1]));
    }
    codes.push_back(std::move(code));
  }
  return codes;
}

}  // namespace

std::vector<FoundCode> DecodePixels(const uint8_t* pixels, int width, int height, bool* failed) {
  bool dummy = false;
  if (!failed) failed = &dummy;
  *failed = false;
  if (!pixels || width <= 0 || height <= 0) return {};
  // The decoder runs in a copy of the process: a picture that makes it abort or loop (its
  // assertions are on in Debian's build) costs that copy, not the program.
  std::string text;
  const platform::IsolatedResult result = platform::RunIsolated(
      [&] { return CodesToText(ReadBothWays(pixels, width, height)); }, kDecodeTimeoutMs, &text);
  if (result != platform::IsolatedResult::kDone) {
    *failed = true;
    return {};
  }
  return CodesFromText(text, failed);
}

}  // namespace tools
