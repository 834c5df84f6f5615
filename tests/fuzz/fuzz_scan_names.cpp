// Naming monitored scans: whatever the device sends and however its prefix and terminator blocks
// are filled, the scans put back together are the burst, every name is one the tables know, and
// the monitor entry stays within its bytes.

#include <set>

#include "fuzz_support.h"
#include "params/catalogue.h"
#include "params/code_types.h"
#include "tools/exchange_format.h"
#include "tools/scan_names.h"

namespace {

// Every name the tables give, gathered once: asking the tables for each scan cost more than the
// naming under test.
bool KnownName(const std::string& name) {
  static const std::set<std::string> known = [] {
    std::set<std::string> names;
    for (int type = 0; type < params::kCodeTypeCount; ++type) {
      if (const char* n = params::CodeTypeName(type)) names.insert(n);
    }
    for (int c = 0; c < 256; ++c) {
      for (char modifier : {'0', '1', '4'}) {
        if (const char* n = params::AimSymbologyName(static_cast<char>(c), modifier)) {
          names.insert(n);
        }
      }
    }
    return names;
  }();
  return known.count(name) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<uint32_t> prefix(static_cast<size_t>(params::BlockSlotCount(185)));
  std::vector<uint32_t> terminators(static_cast<size_t>(params::BlockSlotCount(186)));
  for (uint32_t& word : prefix) word = in.ConsumeIntegral<uint32_t>();
  for (uint32_t& word : terminators) word = in.ConsumeIntegral<uint32_t>();
  const int prefixSlots = in.ConsumeIntegralInRange(0, static_cast<int>(prefix.size()));
  const int terminatorSlots = in.ConsumeIntegralInRange(0, static_cast<int>(terminators.size()));
  const tools::ScanFraming framing =
      tools::FramingFromBlocks(prefix.data(), prefixSlots, terminators.data(), terminatorSlots);
  FUZZ_CHECK(framing.order >= 0 && framing.order < 6, "prefix order out of range");
  FUZZ_CHECK(framing.userPrefix.size() <= 20, "user prefix longer than its field");
  FUZZ_CHECK(framing.terminators.size() <= 2, "more than two terminators");

  const std::vector<uint8_t> burst = in.ConsumeRemainingBytes<uint8_t>();
  const std::vector<tools::NamedScan> scans = tools::NameScans(framing, burst.data(), burst.size());
  std::string joined;
  for (const tools::NamedScan& scan : scans) {
    FUZZ_CHECK(!scan.bytes.empty(), "an empty scan");
    FUZZ_CHECK(scan.symbology.empty() || KnownName(scan.symbology), "a name no table has");
    joined += scan.bytes;
  }
  FUZZ_CHECK(joined == std::string(burst.begin(), burst.end()), "scans differ from the burst");
  int counted = 0;
  const std::string entry =
      tools::FormatMonitorEntry(0, burst.data(), burst.size(), false, &framing, &counted);
  FUZZ_CHECK(counted == static_cast<int>(scans.size()), "entry counts other scans");
  FUZZ_CHECK(entry.size() <= 200 + burst.size() * 6 + scans.size() * 24, "entry out of bounds");
  return 0;
}
