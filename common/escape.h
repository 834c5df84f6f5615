#pragma once

#include <string>
#include <string_view>

namespace common {

// Bytes as C-escaped text: \r, \n, \t, \\ (and \" when escapeQuote), printable ASCII as it is,
// and \xNN (two upper-case digits, so that a following hex digit is not taken into the escape)
// for every other byte.
std::string EscapeBytes(std::string_view bytes, bool escapeQuote);

}  // namespace common
