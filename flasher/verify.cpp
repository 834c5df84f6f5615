#include "flasher/verify.h"

#include <vector>

#include "flasher/device_exchanges.h"
#include "flasher/device_probe.h"
#include "platform/clock.h"

namespace flasher {
namespace {

constexpr size_t kEngineNameLength = 6;
constexpr int kProbeBauds[] = {115200, 57600, 38400, 19200, 14400, 9600};

}  // namespace

bool SameEngine(const std::string& reported, const std::string& flashed) {
  if (reported.empty() || flashed.empty()) return false;
  return reported.compare(0, kEngineNameLength, flashed, 0, kEngineNameLength) == 0;
}

VerifyOutcome VerifyDevice(int port, int appBaud, const std::string& engine, int waitSeconds,
                           const std::atomic<bool>& stop) {
  VerifyOutcome outcome;
  std::vector<int> bauds;
  if (port == 0 || appBaud > 0)
    bauds.push_back(appBaud > 0 ? appBaud : 115200);
  else
    bauds.assign(std::begin(kProbeBauds), std::end(kProbeBauds));

  const uint64_t end = platform::MonotonicMs() + static_cast<uint64_t>(waitSeconds) * 1000;
  for (size_t attempt = 0; !stop.load() && platform::MonotonicMs() < end; ++attempt) {
    const int baud = bauds[attempt % bauds.size()];
    std::string text;
    const int length = ReadDeviceInformation(port, baud, &text);
    if (length < 0) {
      // The port is gone for now (a USB device re-enumerating): try again shortly.
      platform::SleepMs(200);
      continue;
    }
    if (length == 0) continue;  // the wait for an answer took its time already
    // The application speaks; it must also answer the probe as an application does. Its text
    // is read once more: late answers of the boot loader's last exchange may have come before it.
    if (ProbeAtBaud(port, baud) != 1) continue;
    if (ReadDeviceInformation(port, baud, &text) <= 0) continue;
    ProbeOutcome probe;
    InterpretDeviceInformation(text, engine, &probe);
    outcome.answered = true;
    outcome.info = text;
    outcome.engine = probe.engine;
    outcome.verified = SameEngine(probe.engine, engine);
    return outcome;
  }
  return outcome;
}

}  // namespace flasher
