/*
 * Formats a port holder as its name followed by its pid.
 */
#include "platform/port_holder.h"

namespace platform {

std::string DescribePortHolder(const PortHolder& holder) {
  return holder.name + " (pid " + std::to_string(holder.pid) + ")";
}

}  // namespace platform
