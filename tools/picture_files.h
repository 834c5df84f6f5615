#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/grey_picture.h"

namespace tools {

enum class PictureFormat { kBmp, kRaw, kPng };

inline constexpr uint32_t kRawMagic = 0x5752;  // "RW" and two zeros
inline constexpr uint32_t kRawHeaderSize = 20;

// The format a file name asks for: ".raw" (any case) is raw, ".png" PNG, anything else a bitmap.
PictureFormat FormatForFileName(const std::string& path);

// The bytes of a standard 8-bit grey BMP file (pixels at offset 1078).
std::vector<uint8_t> BmpFileBytes(const GreyPicture& picture);
// The bytes of a raw file: five little-endian words (magic, file size, 20, width, height), then
// the rows top first, width bytes each.
std::vector<uint8_t> RawFileBytes(const GreyPicture& picture);
// The bytes of an 8-bit greyscale PNG file; empty (with *error) when the encoder fails.
std::vector<uint8_t> PngFileBytes(const GreyPicture& picture, std::string* error);

// Writes the picture in the format its name asks for. The old file is replaced only when the new
// one is complete. On failure *error holds the reason.
bool SavePicture(const GreyPicture& picture, const std::string& path, std::string* error);

}  // namespace tools
