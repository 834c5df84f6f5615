#pragma once

namespace tools {

// How long the receive monitor waits for the next byte before a burst counts as ended: 20 ms,
// or on a serial link 100 - baud / 100 ms, but never below 20 ms.
int MonitorInactivityMs(bool serialLink, int baud);

}  // namespace tools
