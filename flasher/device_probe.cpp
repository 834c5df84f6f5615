#include "flasher/device_probe.h"

#include <cctype>

#include "flasher/byte_channel.h"
#include "flasher/device_exchanges.h"
#include "flasher/products.h"
#include "platform/clock.h"
#include "xpipe/xpipe_op.h"

namespace flasher {
namespace {

constexpr int kBridgeBaud = 115200;
constexpr int kSettleMs = 100;
constexpr size_t kInfoCapacity = 1024;
constexpr size_t kFullInfoLength = 20;   // longer texts always identify the device
constexpr size_t kShortInfoLength = 5;   // version-only texts of the older engines
constexpr size_t kHardwareDigitsAt = 9;  // the hardware revision inside a short text
constexpr int kNewerHardwareRevision = 16;

constexpr const char* kOlderHardware = "\r\nHareware TK3914:RC3914+NV5566";
constexpr const char* kNewerHardware = "\r\nHareware TK7250:RC7250+NV5566";

int RevisionAt(const std::string& text, size_t at) {
  int value = 0;
  for (size_t i = at; i < text.size() && i < at + 3; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

void InterpretDeviceInformation(const std::string& text, const std::string& currentEngine,
                                ProbeOutcome* outcome) {
  outcome->identified = false;
  outcome->olderHardware = false;
  outcome->info.clear();
  outcome->engine.clear();
  if (text.size() < kShortInfoLength) return;

  std::string engine;
  if (!EngineNameFromText(text, &engine)) engine.clear();
  outcome->engine = engine;
  if (text.size() > kFullInfoLength) {
    outcome->identified = true;
    outcome->info = text;
    return;
  }
  std::string shown = text;
  if (RevisionAt(text, kHardwareDigitsAt) < kNewerHardwareRevision) {
    shown += kOlderHardware;
    outcome->olderHardware = true;
  } else {
    shown += kNewerHardware;
  }
  const int family = EngineFamilyOf(engine.empty() ? currentEngine : engine);
  if (family == kFamilyRomLoader || family == kFamilySstLoader) {
    outcome->identified = true;
    outcome->info = shown;
  }
}

ProbeOutcome ProbeDevice(int port, const std::string& currentEngine) {
  ProbeOutcome outcome;
  const int found = FindBaud(port);
  // A data pipe refused for safety stays refused: no second try to hear a boot loader.
  if (found < 0 && port == 0 && !XpipeRefusal().empty()) return outcome;
  if (found < 0 && port > 0) {
    // Silence, or a port that would not open: only then is its holder of interest.
    ByteChannel channel;
    if (!channel.Open(port, kBridgeBaud)) {
      outcome.portHolder = PortHolderOf(port);
      if (!outcome.portHolder.empty()) return outcome;
    }
  }
  if (found >= 0) {
    outcome.usbBridge = found == 0;
    outcome.baud = found == 0 ? kBridgeBaud : found;
    platform::SleepMs(kSettleMs);
    std::string text;
    if (ReadDeviceInformation(port, outcome.baud, &text, kInfoCapacity) > 0) {
      InterpretDeviceInformation(text, currentEngine, &outcome);
      return outcome;
    }
  }
  // Nothing runs that tells who it is: a device whose upgrade was cut off waits in its boot
  // loader, which answers only its own readiness.
  if (ListenForBootLoader(port) == 1) {
    outcome.bootLoader = true;
    outcome.identified = false;
  }
  return outcome;
}

}  // namespace flasher
