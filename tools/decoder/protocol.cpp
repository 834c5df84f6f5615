/*
 * Encodes the decoder protocol. Numbers travel as kNumberSize bytes, lowest byte first. Each found
 * code becomes one text line: its format, the corners' x and y, then its data as hex pairs.
 * CodesFromText reverses CodesToText and gives up on the first malformed line, returning no codes.
 */
#include "tools/decoder/protocol.h"

#include <sstream>

#include "common/hex.h"

namespace tools::decoder {

void PutNumber(uint32_t value, uint8_t* out) {
  for (size_t i = 0; i < kNumberSize; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetNumber(const uint8_t* in) {
  uint32_t value = 0;
  for (size_t i = 0; i < kNumberSize; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
  return value;
}

bool ValidSize(uint32_t width, uint32_t height) {
  // Dividing instead of multiplying keeps the check free of uint32 overflow; for example, 0x10000
  // by 0x10000 would wrap to 0 if multiplied.
  return width > 0 && height > 0 && width <= kMostPixels / height;
}

std::string CodesToText(const std::vector<FoundCode>& codes) {
  std::string text;
  for (const FoundCode& code : codes) {
    text += code.format;
    for (const PicturePoint& p : code.corners) {
      text += ' ' + std::to_string(p.x) + ' ' + std::to_string(p.y);
    }
    // The space is written even when the data is empty, so such a line reads back with no hex
    // field.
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
  *failed = false;
  std::vector<FoundCode> codes;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    FoundCode code;
    std::string hex;
    fields >> code.format;
    for (PicturePoint& p : code.corners) fields >> p.x >> p.y;
    if (!fields) {
      *failed = true;
      return {};
    }
    // A missing hex field leaves hex empty, which yields a code with empty text.
    if (!(fields >> hex)) hex.clear();  // a code that holds no data
    if (hex.size() % 2 != 0 ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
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

}  // namespace tools::decoder
