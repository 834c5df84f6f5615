#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class GreyPicture;

struct PicturePoint {
  int x = 0;
  int y = 0;
};

// One barcode found in a picture.
struct FoundCode {
  std::string format;       // the symbology, as the decoder names it ("Code128", "QRCode")
  std::string text;         // the decoded bytes, as they are (control characters included)
  PicturePoint corners[4];  // outline in picture pixels, clockwise from the code's top left
};

// Far more than the largest picture takes to decode; a decoder still busy then is stuck.
inline constexpr int kDecodeTimeoutMs = 20000;

// Every barcode in width x height grey pixels (rows top first), in any supported format, rotated
// or mirrored. Empty when none is found; a picture too small or flat to hold one is no error.
// *failed (when given) tells whether the decoder itself broke down on the picture, or could not
// be started: it is a helper program (velcon-decoder), so that a decoder that aborts or loops
// costs only the helper and the program goes on.
std::vector<FoundCode> DecodePixels(const uint8_t* pixels, int width, int height,
                                    bool* failed = nullptr);
std::vector<FoundCode> DecodePicture(const GreyPicture& picture, bool* failed = nullptr);
// The decoder helper program this program starts; empty in a build without one.
std::string DecoderProgram();
// Decodes with that helper program from now on, each picture ended after timeoutMs, instead of
// the one installed with this program: for tests and harnesses that live elsewhere.
void UseDecoderProgram(const std::string& program, int timeoutMs = kDecodeTimeoutMs);

// The smallest upright rectangle around a code's outline.
struct CodeBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int CentreX() const { return (left + right) / 2; }
  int CentreY() const { return (top + bottom) / 2; }
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};
CodeBox BoundingBox(const FoundCode& code);

}  // namespace tools
