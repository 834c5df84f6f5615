/*
 * Names the ASCII control bytes and rewrites text so that each of them shows as its name in angle
 * brackets, while all other bytes, those above 127 included, pass unchanged.
 */
#include "tools/visible_text.h"

namespace tools {
namespace {

// Indexed by byte value, from 0 to 31.
constexpr const char* kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                           "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                           "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

}  // namespace

const char* ControlName(unsigned char byte) {
  if (byte < 32) return kControlNames[byte];
  // Bytes 32 to 126 and 128 to 255 have no name.
  return byte == 0x7F ? "DEL" : nullptr;
}

std::string VisibleControls(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // The cast makes bytes above 127 arrive as 128 to 255 rather than as negative values.
    if (const char* name = ControlName(static_cast<unsigned char>(c))) {
      out += '<';
      out += name;
      out += '>';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tools
