/*
 * Picks the burst-end wait; at 1200 baud, 100 - 12 = 88 ms.
 */
#include "tools/monitor_timing.h"

#include <algorithm>

#include "tools/tool_texts.h"

namespace tools {

int MonitorInactivityMs(bool serialLink, int baud) {
  if (!serialLink) return kMonitorMinInactivityMs;
  return std::max(kMonitorMinInactivityMs, 100 - baud / 100);
}

}  // namespace tools
