// scanner-sim's application device faces whatever a host sends: probes, queries, set batches,
// framed sets and noise, in any chunks at any pace. It never fails, and afterwards it still
// answers a probe.

#include "fuzz_sim_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  sim::ScannerDevice device(fuzz::StartedDevice(in.ConsumeIntegralInRange(0, 2)));
  const sim::LineState line;
  fuzz::CollectingSink sink = fuzz::PlayHost(in, device, line);
  if (sink.hungUp) return 0;

  // A host that comes back after a quiet time probes, and the device answers.
  fuzz::CollectingSink after;
  fuzz::AdvanceMs(5000);
  device.OnTick(1000000000, line, after);
  after.sent.clear();
  device.OnReconnect();
  const uint8_t probe = '?';
  device.OnBytes(&probe, 1, line, after);
  device.OnTick(1000001000, line, after);
  FUZZ_CHECK(!after.sent.empty() && after.sent.back() == '!', "the device stopped answering");
  return 0;
}
