/*
 * Reads one burst from the device link per Tick, and only when the transport's lock can be taken
 * at once. While logging is on, each burst is appended to the log file. StartLog writes the
 * initial text before switching logging on, so a file that cannot be written leaves the monitor as
 * it was.
 */
#include "tools/receive_monitor.h"

#include "tools/monitor_timing.h"
#include "tools/receive_log.h"
#include "tools/tool_texts.h"

namespace tools {

int ReceiveMonitor::InactivityMs() const {
  const devlink::CDeviceLink* link = transport_.Link();
  const bool serial = link != nullptr && link->SerialOpen();
  // A serial link's gap is derived from the baud rate in force; any other link passes baud 0.
  return MonitorInactivityMs(serial, serial ? link->InForce().baud : 0);
}

TickResult ReceiveMonitor::Tick() {
  TickResult result;
  uint32_t token = 0;
  uint32_t key = 0;
  if (!transport_.IsLinkOpen() || !transport_.Acquire(&token, &key)) {
    result.skipped = true;
    return result;
  }
  result.burst.resize(kMonitorReadLimit);
  const int n = transport_.ReadExact(result.burst.data(), kMonitorReadLimit, InactivityMs(), token);
  // A negative ReadExact result counts as nothing received.
  result.burst.resize(n > 0 ? static_cast<size_t>(n) : 0);
  // The lock is released before logging, so the file write does not hold the link.
  transport_.Release(key);

  if (!result.burst.empty() && logging_ &&
      !AppendReceivedBurst(logPath_, result.burst.data(), result.burst.size(), &result.logError)) {
    result.logFailed = true;
  }
  return result;
}

bool ReceiveMonitor::StartLog(const std::string& path, const std::string& initialText,
                              std::string* error) {
  if (!AppendText(path, initialText, error)) return false;
  logPath_ = path;
  logging_ = true;
  return true;
}

void ReceiveMonitor::StopLog() {
  logging_ = false;
  logPath_.clear();
}

}  // namespace tools
