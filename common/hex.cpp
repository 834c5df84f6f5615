/*
 * Converts between hex digit characters and their values 0..15; IsHexDigit reuses the -1 that
 * HexDigitValue gives for non-digits.
 */
#include "common/hex.h"

namespace common {

int HexDigitValue(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

char HexDigitChar(int value) {
  if (value < 0 || value > 15) return '\0';
  // Indexes the upper-case digit string, e.g. 11 gives 'B'.
  return "0123456789ABCDEF"[value];
}

bool IsHexDigit(int ch) { return HexDigitValue(ch) >= 0; }

}  // namespace common
