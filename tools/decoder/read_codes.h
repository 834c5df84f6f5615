#pragma once

#include <cstdint>
#include <vector>

#include "tools/picture_decode.h"

namespace tools::decoder {

// Every code the decoder library finds in the picture, or in its mirror image when it finds none
// in the picture itself. Runs in the helper program: the library may abort on hostile pictures.
std::vector<FoundCode> ReadCodes(const uint8_t* pixels, int width, int height);

}  // namespace tools::decoder
