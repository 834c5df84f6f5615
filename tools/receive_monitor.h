#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/command_transport.h"

namespace tools {

struct TickResult {
  bool skipped = false;        // link closed or its lock held by someone else
  std::vector<uint8_t> burst;  // what arrived, empty when nothing did
  bool logFailed = false;      // logging was on and the burst could not be written
  std::string logError;
};

// Watches the link for what the device sends by itself. One Tick reads one burst: the bytes that
// follow each other with gaps shorter than the inactivity time. It never waits for the lock.
class ReceiveMonitor {
 public:
  explicit ReceiveMonitor(devlink::CCommandTransport& transport) : transport_(transport) {}

  TickResult Tick();
  // The wait that ends a burst on the current link.
  int InactivityMs() const;

  // Logging: every burst is appended to the file with CR LF. Starting writes initialText first
  // (the display as it stands); false, with the reason, when the file cannot be written.
  bool StartLog(const std::string& path, const std::string& initialText, std::string* error);
  void StopLog();
  bool Logging() const { return logging_; }
  const std::string& LogPath() const { return logPath_; }

 private:
  devlink::CCommandTransport& transport_;
  bool logging_ = false;
  std::string logPath_;
};

}  // namespace tools
