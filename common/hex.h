#pragma once

namespace common {

// Value of a hexadecimal digit character: '0'..'9', 'a'..'f', 'A'..'F' give 0..15, anything
// else -1.
int HexDigitValue(int ch);

// Character of a value 0..15 ('0'..'9', upper-case 'A'..'F'); NUL for anything else.
char HexDigitChar(int value);

bool IsHexDigit(int ch);

}  // namespace common
