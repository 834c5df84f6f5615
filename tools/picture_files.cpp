#include "tools/picture_files.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"

namespace tools {

PictureFormat FormatForFileName(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return PictureFormat::kBmp;
  }
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == "raw" ? PictureFormat::kRaw : PictureFormat::kBmp;
}

std::vector<uint8_t> BmpFileBytes(const GreyPicture& picture) {
  const std::vector<uint8_t>& m = picture.MemoryImage();
  std::vector<uint8_t> out;
  out.reserve(m.size() - (kBmpMemoryPixelOffset - kBmpFilePixelOffset));
  out.insert(out.end(), m.begin(), m.begin() + kBmpFileHeaderSize);
  out.insert(out.end(), m.begin() + kBmpInfoOffset, m.end());
  // The memory image counts its alignment gap in the size field; the file has no gap, and a
  // size that overstates the file makes strict readers reject it.
  PutLe32(out.data() + 2, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<uint8_t> RawFileBytes(const GreyPicture& picture) {
  const std::vector<uint8_t> pixels = picture.TopFirstPixels();
  std::vector<uint8_t> out(kRawHeaderSize + pixels.size());
  PutLe32(out.data() + 0, kRawMagic);
  PutLe32(out.data() + 4, static_cast<uint32_t>(out.size()));
  PutLe32(out.data() + 8, kRawHeaderSize);
  PutLe32(out.data() + 12, static_cast<uint32_t>(picture.Width()));
  PutLe32(out.data() + 16, static_cast<uint32_t>(picture.Height()));
  std::copy(pixels.begin(), pixels.end(), out.begin() + kRawHeaderSize);
  return out;
}

bool SavePicture(const GreyPicture& picture, const std::string& path, std::string* error) {
  const std::vector<uint8_t> bytes = FormatForFileName(path) == PictureFormat::kRaw
                                         ? RawFileBytes(picture)
                                         : BmpFileBytes(picture);
  return platform::WriteFileAtomic(path, bytes.data(), bytes.size(), error);
}

}  // namespace tools
