#pragma once

#include <optional>
#include <string>

#include "link/discovery/scan_job.h"
#include "link/serial_settings.h"

namespace discovery {

// The line settings at which each serial port last answered, so that a search tries them before
// anything else and a device found once is found again at the first try. Kept in
// $XDG_STATE_HOME/Velcon/ports, one line per port, "COM3 9600 8N2" (the format of
// "./sysConf.txt" stays as it is). Lines that do not parse are ignored and dropped at the next
// write. Safe to use from several threads and programs at once; the file is rewritten whole
// through a rename.
class PortMemory {
 public:
  // An empty path remembers nothing (no state folder).
  explicit PortMemory(std::string path = DefaultPath());

  // $XDG_STATE_HOME/Velcon/ports; empty when that folder cannot be made.
  static std::string DefaultPath();

  const std::string& Path() const { return path_; }

  // The settings port last answered at; nothing for a port never seen.
  std::optional<ScanTry> Find(int port) const;
  // Keeps the serial settings that just answered (the data pipe has nothing to keep). false,
  // with the reason in *error, when the file could not be written.
  bool Remember(const devlink::SerialSettings& settings, std::string* error = nullptr);

  // One file line, and its parse (false for anything but a well-formed line).
  static std::string FormatLine(int port, const ScanTry& line);
  static bool ParseLine(const std::string& text, int* port, ScanTry* line);

 private:
  std::string path_;
};

}  // namespace discovery
