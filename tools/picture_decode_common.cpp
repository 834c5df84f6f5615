// What the barcode search offers whichever decoder a build has.
#include <algorithm>

#include "tools/grey_picture.h"
#include "tools/picture_decode.h"

namespace tools {

// Flattens the picture to top-first rows and hands them to whichever DecodePixels the build links,
// so *failed means the same here as there.
std::vector<FoundCode> DecodePicture(const GreyPicture& picture, bool* failed) {
  const std::vector<uint8_t> pixels = picture.TopFirstPixels();
  return DecodePixels(pixels.data(), picture.Width(), picture.Height(), failed);
}

CodeBox BoundingBox(const FoundCode& code) {
  // Starts from the first corner, not from zero, so a code far from the origin does not get a box
  // reaching back to it.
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
