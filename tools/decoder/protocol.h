#pragma once

// The exchange between the picture tools and their decoder program, velcon-decoder, which reads
// barcodes apart from the program: a picture that makes the decoder library abort or loop costs
// that helper (started again for the next picture), never the program.
//
// A request is the picture's width and height (4 bytes each, least significant first) and its
// width x height grey pixels, rows top first. The answer is the length of a text (4 bytes, the
// same way) and the text: one line per code found, its format, the eight coordinates of its
// outline and its data in hexadecimal, separated by spaces. The helper serves requests one after
// another until its input ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/picture_decode.h"

namespace tools::decoder {

inline constexpr const char* kProgramName = "velcon-decoder";
inline constexpr size_t kNumberSize = 4;
// Far above any sensor's picture (a 5-megapixel one is 5 M); a larger request is malformed.
inline constexpr uint32_t kMostPixels = 64u << 20;
// Far above the text of the most codes one picture can hold.
inline constexpr uint32_t kMostAnswer = 1u << 20;

void PutNumber(uint32_t value, uint8_t* out);
uint32_t GetNumber(const uint8_t* in);
// Whether a request of that size is one the helper serves.
bool ValidSize(uint32_t width, uint32_t height);

std::string CodesToText(const std::vector<FoundCode>& codes);
// The codes of an answer's text; *failed set when the text is not an answer.
std::vector<FoundCode> CodesFromText(const std::string& text, bool* failed);

}  // namespace tools::decoder
