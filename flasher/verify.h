#pragma once

#include <atomic>
#include <string>

// After the last part: does the device run its new firmware? The application must answer again
// and report the engine that was flashed.
namespace flasher {

struct VerifyOutcome {
  bool verified = false;
  bool answered = false;  // the application answered (perhaps as another engine)
  std::string info;       // its device-information text
  std::string engine;     // the engine named by that text
};

// Waits up to waitSeconds for the application on the port to answer, reads its device
// information and checks that it names the engine flashed. appBaud is the rate the application
// answered at before the upgrade (0 when unknown: every probe rate is tried). While the device
// restarts, a '?' could hold a boot loader that listens for one at its start, so the wait asks
// with the device-information query, which no boot loader answers; '?' follows only once the
// application has spoken. stop ends the wait early (not verified).
VerifyOutcome VerifyDevice(int port, int appBaud, const std::string& engine, int waitSeconds,
                           const std::atomic<bool>& stop);

// Whether an engine a device reports is the engine that was flashed (same six-character name).
bool SameEngine(const std::string& reported, const std::string& flashed);

}  // namespace flasher
