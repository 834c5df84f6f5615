#pragma once

#include <optional>
#include <string>

namespace platform {

// A process that has a device node open.
struct PortHolder {
  int pid = 0;
  std::string name;  // the program's short name, as the system shows it (comm)
};

// Finds a process other than this one that has the device node behind devicePath open (symbolic
// links such as a COM-directory entry are followed). Only processes whose open files this user may
// see are found, so an empty answer means "nobody that we can see", not "nobody".
std::optional<PortHolder> FindPortHolder(const std::string& devicePath);

// "name (pid N)", the way messages name a holder.
std::string DescribePortHolder(const PortHolder& holder);

}  // namespace platform
