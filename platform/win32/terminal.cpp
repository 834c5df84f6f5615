/*
 * Reports whether a C stream is a terminal, and switches both the console's input and output code
 * pages to UTF-8.
 */
#include "platform/terminal.h"

#include <io.h>
#include <windows.h>

namespace platform {

bool IsTerminal(std::FILE* stream) {
  return stream != nullptr && ::_isatty(::_fileno(stream)) != 0;
}

void UseUtf8Console() {
  ::SetConsoleOutputCP(CP_UTF8);
  ::SetConsoleCP(CP_UTF8);
}

}  // namespace platform
