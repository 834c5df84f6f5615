// scanner-sim's set batches: any text is applied whole or not at all, and the refusal says why.
// Also the --state file's lines: what parses serializes and parses back the same.

#include "fuzz_support.h"
#include "sim/device_state.h"
#include "sim/factory_defaults.h"
#include "sim/set_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const sim::DeviceState defaults = sim::FactoryDefaults(sim::FactoryLine{});
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    sim::DeviceState state;
    std::string error;
    if (state.Parse(text, &error)) {
      sim::DeviceState again;
      FUZZ_CHECK(again.Parse(state.Serialize(), &error), "a serialized state does not parse");
      FUZZ_CHECK(again == state, "state parsed, written and parsed again differs");
    } else {
      FUZZ_CHECK(!error.empty(), "a state refused without a reason");
    }
    return 0;
  }
  // Most batches start with the set prefix; the fuzzer finds the codes from the seeds.
  sim::DeviceState state = defaults;
  const sim::BatchResult result = sim::ApplySetBatch(text, &state);
  if (!result.accepted) {
    FUZZ_CHECK(state == defaults, "a refused batch changed the state");
    FUZZ_CHECK(!result.error.empty(), "a batch refused without a reason");
  }
  return 0;
}
