#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

// Layout of the in-memory picture: a complete 8-bit grey BMP file image with a two-byte gap
// after the 14-byte file header, so that the information header and the palette are 4-byte
// aligned in memory. Saving drops the gap.
inline constexpr size_t kBmpFileHeaderSize = 14;
inline constexpr size_t kBmpInfoOffset = 16;
inline constexpr size_t kBmpInfoSize = 40;
inline constexpr size_t kBmpPaletteOffset = 56;
inline constexpr size_t kBmpPaletteSize = 1024;
inline constexpr size_t kBmpMemoryPixelOffset = 1080;
inline constexpr size_t kBmpFilePixelOffset = 1078;
inline constexpr int32_t kBmpPixelsPerMetre = 3780;

// One uploaded picture: its number, the memory image and whether it has been saved.
class GreyPicture {
 public:
  // Builds the memory image from width x height grey bytes delivered top row first. Fewer bytes
  // than that (a cut-off upload) leave the missing pixels black.
  GreyPicture(int number, const uint8_t* topFirstPixels, size_t count, int width, int height);

  int Number() const { return number_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Row length in the BMP: the width rounded up to a multiple of 4.
  int Stride() const { return (width_ + 3) & ~3; }
  bool Saved() const { return saved_; }
  void MarkSaved() { saved_ = true; }

  const std::vector<uint8_t>& MemoryImage() const { return memory_; }
  uint8_t Pixel(int x, int y) const;  // y counts from the top row
  // The pixels top row first, width bytes a row (the raw file's order).
  std::vector<uint8_t> TopFirstPixels() const;

 private:
  int number_;
  int width_;
  int height_;
  bool saved_ = false;
  std::vector<uint8_t> memory_;
};

// Little-endian stores, shared with the writers.
void PutLe16(uint8_t* at, uint16_t value);
void PutLe32(uint8_t* at, uint32_t value);
uint32_t GetLe32(const uint8_t* at);

}  // namespace tools
