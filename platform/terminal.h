#pragma once

#include <cstdio>

namespace platform {

// Whether the stream is an interactive terminal (progress bars only then).
bool IsTerminal(std::FILE* stream);

}  // namespace platform
