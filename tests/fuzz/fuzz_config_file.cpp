// The 1127-byte configuration file: any file loads without harm; a refused file changes nothing;
// a loaded file saves back byte for byte; a saved store loads back the same.

#include "fuzz_store.h"
#include "fuzz_support.h"
#include "params/config_file.h"

namespace {

// A store whose bytes all differ from a fresh one's, made once.
const params::ParameterStore& Filled() {
  static const params::ParameterStore* filled = [] {
    auto* store = new params::ParameterStore;
    for (int id = params::kFirstBlock; id <= params::kLastBlock; ++id)
      for (int i = 0; i < params::BlockSlotCount(id) * 4; ++i)
        store->SetByte(id, i, static_cast<uint8_t>(id * 31 + i * 7));
    return store;
  }();
  return *filled;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Odd first byte: the rest behind the right tag, cut or padded to the file size, so that most
  // inputs get past the checks.
  std::vector<uint8_t> file;
  if (data[0] & 1) {
    file.assign(params::kConfigFileTag, params::kConfigFileTag + params::kConfigFileTagSize);
    file.insert(file.end(), data + 1, data + size);
    file.resize(params::kConfigFileSize, 0);
  } else {
    file.assign(data + 1, data + size);
  }
  const std::string path = fuzz::ScratchPath("config.cfg");
  fuzz::WriteFile(path, file.data(), file.size());

  params::ParameterStore store;
  store.CopyBlocksFrom(Filled());
  static const std::vector<uint32_t> before = fuzz::AllSlots(Filled());

  const params::FileResult loaded = params::LoadConfigFile(path, store);
  FUZZ_CHECK(!loaded.message.empty(), "a load without a message");
  if (!loaded.ok) {
    FUZZ_CHECK(fuzz::AllSlots(store) == before, "a refused file changed the configuration");
    return 0;
  }
  FUZZ_CHECK(file.size() == params::kConfigFileSize, "a file of the wrong size was loaded");
  FUZZ_CHECK(params::BuildConfigImage(store) == file, "loaded and saved again differs");

  const std::string copy = fuzz::ScratchPath("copy.cfg");
  FUZZ_CHECK(params::SaveConfigFile(copy, store).ok, "save failed");
  FUZZ_CHECK(fuzz::ReadFile(copy) == file, "saved file differs from the loaded one");
  params::ParameterStore again;
  FUZZ_CHECK(params::LoadConfigFile(copy, again).ok, "a saved file does not load");
  FUZZ_CHECK(params::BuildConfigImage(again) == file, "saved file loads differently");
  return 0;
}
