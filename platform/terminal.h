#pragma once

#include <cstdio>

namespace platform {

// Whether the stream is an interactive terminal (progress bars only then).
bool IsTerminal(std::FILE* stream);

// The programs print UTF-8. A Windows console shows its own code page unless told otherwise, so
// there the console is switched to UTF-8 for this process; elsewhere nothing needs doing.
void UseUtf8Console();

}  // namespace platform
