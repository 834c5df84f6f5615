// The barcode search of a build without a decoder (one without zxing-cpp, and the Windows build,
// which starts no decoder helper): every picture is reported as one the decoder could not work
// on, never as one without codes.
#include "tools/picture_decode.h"

namespace tools {

std::vector<FoundCode> DecodePixels(const uint8_t*, int, int, bool* failed) {
  if (failed) *failed = true;
  return {};
}

std::string DecoderProgram() {
  return {};
}

void UseDecoderProgram(const std::string&, int) {}

}  // namespace tools
