#pragma once

// Plays a host in front of a simulated device: the fuzzer's bytes arrive in chunks, with ticks of
// the device's clock in between, and whatever the device sends is collected.

#include <vector>

#include "fuzz_clock.h"
#include "fuzz_support.h"
#include "sim/byte_handler.h"
#include "sim/scanner_device.h"

namespace fuzz {

// A device as Start leaves it with the default configuration and the given picture size class,
// made once per class: starting (factory defaults, the identity) costs more than most inputs,
// and a copy of a started device is the same as a freshly started one (no state or record file).
inline const sim::ScannerDevice& StartedDevice(int imageSizeClass) {
  // Plain pointers, so that nothing is torn down at exit (the leak check runs after that).
  static const sim::ScannerDevice* started[3] = {};
  const sim::ScannerDevice*& device = started[imageSizeClass];
  if (device == nullptr) {
    sim::DeviceConfig config;
    config.identity.imageSizeClass = imageSizeClass;
    auto* fresh = new sim::ScannerDevice(config);
    std::string error;
    FUZZ_CHECK(fresh->Start(&error), "the device did not start");
    device = fresh;
  }
  return *device;
}

class CollectingSink : public sim::ByteSink {
 public:
  void Send(const uint8_t* data, size_t count) override {
    if (!hungUp) sent.insert(sent.end(), data, data + count);
  }
  void HangUp() override { hungUp = true; }
  std::vector<uint8_t> sent;
  bool hungUp = false;
};

// Feeds the rest of the input to the device. Returns what it sent.
inline CollectingSink PlayHost(FuzzedDataProvider& in, sim::ByteHandler& device,
                               const sim::LineState& line) {
  CollectingSink sink;
  uint64_t now = 1000000;
  while (in.remaining_bytes() > 0 && !sink.hungUp) {
    const int gap = in.ConsumeIntegralInRange(0, 3);
    const uint64_t step = gap == 0 ? 0 : gap == 1 ? 10 : gap == 2 ? 100 : 2000;
    now += step;
    AdvanceMs(step);
    device.OnTick(now, line, sink);
    const std::vector<uint8_t> chunk = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(1, 300));
    device.OnBytes(chunk.data(), chunk.size(), line, sink);
  }
  // The device finishes what it was doing.
  for (int i = 0; i < 20 && !sink.hungUp; ++i) {
    now += 1000;
    AdvanceMs(1000);
    device.OnTick(now, line, sink);
  }
  return sink;
}

}  // namespace fuzz
