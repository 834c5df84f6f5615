/*
 * Tests whether a stream is a terminal; console set-up needs no work on this platform.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace platform {

bool IsTerminal(std::FILE* stream) {
  return stream != nullptr && ::isatty(::fileno(stream)) == 1;
}

void UseUtf8Console() {}

}  // namespace platform
