// The answer decoder for every query of the read lists, with whatever payload the device sent:
// never a read outside the answer, and a rejected answer changes nothing.

#include <memory>

#include "fuzz_store.h"
#include "fuzz_support.h"
#include "params/answer_decoder.h"
#include "params/query_lists.h"

namespace {

std::vector<std::string> AllQueries() {
  std::vector<std::string> all;
  for (int section : params::FullReadSections())
    for (const std::string& q : params::QueryList(section, false)) all.push_back(q);
  for (const std::string& q : params::QueryList(params::kGeneralRead, true)) all.push_back(q);
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> queries = AllQueries();
  FuzzedDataProvider in(data, size);
  const std::string& query = queries[in.ConsumeIntegralInRange<size_t>(0, queries.size() - 1)];
  const bool codeIdReload = in.ConsumeBool();
  // The payload exactly as long as the device said, so reading past it is caught.
  const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
  if (bytes.size() > 512) return 0;
  const int len = static_cast<int>(bytes.size());
  std::unique_ptr<uint8_t[]> payload(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
  if (len > 0) std::memcpy(payload.get(), bytes.data(), bytes.size());

  params::ParameterStore store;
  static const std::vector<uint32_t> before = fuzz::AllSlots(params::ParameterStore());
  const bool accepted = params::DecodeAnswer(store, query, payload.get(), len, codeIdReload);
  if (!accepted) FUZZ_CHECK(fuzz::AllSlots(store) == before, "a rejected answer changed the store");
  return 0;
}
