#pragma once

#include <array>

namespace devlink {

// The baud rates offered for a serial line, fastest first: the port list, the port scan (in
// this order of trying), Device Selection and the interface page all show these.
inline constexpr std::array<int, 11> kBaudRates{115200, 57600, 38400, 19200, 14400, 9600,
                                                4800,   2400,  1200,  600,   300};

}  // namespace devlink
