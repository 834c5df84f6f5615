/*
 * Escapes a byte string for display one byte at a time, using HexDigitChar for the two digits of
 * each \xNN escape.
 */
#include "common/escape.h"

#include "common/hex.h"

namespace common {

std::string EscapeBytes(std::string_view bytes, bool escapeQuote) {
  std::string out;
  for (const char ch : bytes) {
    // Unsigned, so bytes 0x80 and above fail the printable test and become \xNN; e.g. 0xE9 gives
    // \xE9.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '"' && escapeQuote) {
      out += "\\\"";
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      out += "\\x";
      out += HexDigitChar(c >> 4);
      out += HexDigitChar(c & 0x0F);
    }
  }
  return out;
}

}  // namespace common
