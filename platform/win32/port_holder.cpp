#include "platform/port_holder.h"

namespace platform {

// Windows does not tell other users' programs which process holds a port open; a refused open
// (access denied) is all there is to say.
std::optional<PortHolder> FindPortHolder(const std::string&) {
  return std::nullopt;
}

}  // namespace platform
