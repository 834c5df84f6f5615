// scanner-sim's boot loaders, in front of the application device: the upgrade requests, the
// loaders' frame reception and their answers, with whatever a host sends. The device never
// fails; received parts are only counted (no output folder).

#include "fuzz_sim_host.h"
#include "sim/boot/boot_module.h"
#include "sim/boot/boot_options.h"
#include "sim/boot/engine_profiles.h"

namespace {

std::vector<std::string> Engines() {
  std::vector<std::string> names;
  const std::string all = sim::boot::EngineNames();
  for (size_t pos = 0; pos < all.size();) {
    const size_t comma = all.find(", ", pos);
    names.push_back(all.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
    if (comma == std::string::npos) break;
    pos = comma + 2;
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> engines = Engines();
  FuzzedDataProvider in(data, size);
  sim::boot::BootOptions& options = sim::boot::Options();
  options = sim::boot::BootOptions{};
  options.engine = engines[in.ConsumeIntegralInRange<size_t>(0, engines.size() - 1)];
  options.startInBoot = in.ConsumeBool();
  const int bootTypes[] = {-1, 0, 1, 2, 3, 4, 20};
  options.bootType = bootTypes[in.ConsumeIntegralInRange(0, 6)];

  auto app = std::make_unique<sim::ScannerDevice>(fuzz::StartedDevice(0));
  std::unique_ptr<sim::ByteHandler> device = sim::boot::WrapDevice(std::move(app));
  sim::LineState line;
  line.baud = 115200;
  fuzz::PlayHost(in, *device, line);
  return 0;
}
