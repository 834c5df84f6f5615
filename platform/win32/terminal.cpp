#include "platform/terminal.h"

#include <io.h>

namespace platform {

bool IsTerminal(std::FILE* stream) {
  return stream != nullptr && ::_isatty(::_fileno(stream)) != 0;
}

}  // namespace platform
