#pragma once

#include <string>

namespace tools {

// The ASCII name of a control character ("CR" for 0x0D, "DEL" for 0x7F), null for any other byte.
const char* ControlName(unsigned char byte);

// Text with every control character written as its name in angle brackets ("AB<CR><LF>"), so
// that what a scan or a barcode carries can be read off the screen; other bytes stay as they are.
std::string VisibleControls(const std::string& bytes);

}  // namespace tools
