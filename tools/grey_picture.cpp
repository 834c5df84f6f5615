/*
 * Holds one grey picture as a ready BMP image in memory. The constructor writes the file header,
 * the information header and a 256-entry grey palette. It then copies the top-first rows into
 * bottom-up rows padded to the stride. Pixel and TopFirstPixels read those rows back in top-first
 * order.
 */
#include "tools/grey_picture.h"

#include <algorithm>
#include <cstring>

namespace tools {

void PutLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

GreyPicture::GreyPicture(int number, const uint8_t* topFirstPixels, size_t count, int width,
                         int height)
    : number_(number), width_(std::max(width, 0)), height_(std::max(height, 0)) {
  const size_t stride = static_cast<size_t>(Stride());
  const size_t pixelBytes = stride * static_cast<size_t>(height_);
  // Zero filling blacks out the stride padding, any pixels missing from a cut-off upload and each
  // palette entry's fourth byte.
  memory_.assign(kBmpMemoryPixelOffset + pixelBytes, 0);
  uint8_t* m = memory_.data();

  m[0] = 'B';
  m[1] = 'M';
  PutLe32(m + 2, static_cast<uint32_t>(pixelBytes + kBmpMemoryPixelOffset));
  // The file offset is 14 + 40 + 1024 = 1078, because saving drops the two-byte gap that memory
  // holds at 1080.
  PutLe32(m + 10, static_cast<uint32_t>(kBmpFilePixelOffset));

  uint8_t* info = m + kBmpInfoOffset;
  PutLe32(info + 0, static_cast<uint32_t>(kBmpInfoSize));
  PutLe32(info + 4, static_cast<uint32_t>(width_));
  PutLe32(info + 8, static_cast<uint32_t>(height_));  // positive: rows bottom-up
  // One plane, 8 bits a pixel, no compression, then 3780 pixels a metre (about 96 dpi) and all 256
  // palette colours used.
  PutLe16(info + 12, 1);
  PutLe16(info + 14, 8);
  PutLe32(info + 16, 0);
  PutLe32(info + 20, static_cast<uint32_t>(pixelBytes));
  PutLe32(info + 24, kBmpPixelsPerMetre);
  PutLe32(info + 28, kBmpPixelsPerMetre);
  PutLe32(info + 32, 256);
  PutLe32(info + 36, 256);

  uint8_t* palette = m + kBmpPaletteOffset;
  for (int i = 0; i < 256; ++i) {
    palette[4 * i + 0] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<uint8_t>(i);
  }

  const size_t rowBytes = static_cast<size_t>(width_);
  // A null source counts as no bytes, so the picture stays all black.
  const size_t available = topFirstPixels ? count : 0;
  for (int row = 0; row < height_; ++row) {
    const size_t from = static_cast<size_t>(row) * rowBytes;
    if (from >= available) break;
    // Width 10 with 25 bytes: rows 0 and 1 are copied whole, row 2 gets 5 bytes and later rows
    // stay black.
    const size_t n = std::min(rowBytes, available - from);
    // Top row 0 lands in the last stored row, since BMP rows run bottom-up.
    uint8_t* to = m + kBmpMemoryPixelOffset + stride * static_cast<size_t>(height_ - 1 - row);
    std::memcpy(to, topFirstPixels + from, n);
  }
}

uint8_t GreyPicture::Pixel(int x, int y) const {
  // Outside the picture the answer is 0, black.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const size_t row = static_cast<size_t>(height_ - 1 - y);
  return memory_[kBmpMemoryPixelOffset + row * static_cast<size_t>(Stride()) +
                 static_cast<size_t>(x)];
}

std::vector<uint8_t> GreyPicture::TopFirstPixels() const {
  // The stride padding is dropped, so rows are exactly width bytes.
  std::vector<uint8_t> out(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  const size_t stride = static_cast<size_t>(Stride());
  for (int y = 0; y < height_; ++y) {
    const uint8_t* from =
        memory_.data() + kBmpMemoryPixelOffset + stride * static_cast<size_t>(height_ - 1 - y);
    std::memcpy(out.data() + static_cast<size_t>(y) * static_cast<size_t>(width_), from,
                static_cast<size_t>(width_));
  }
  return out;
}

}  // namespace tools
