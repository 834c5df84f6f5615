// The answer decoder for every query of the read lists, with whatever payload the device sent:
// never a read outside the answer, and a rejected answer changes nothing.

#include <memory>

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

std::vector<uint8_t> AllBlocks(const params::ParameterStore& store) {
  std::vector<uint8_t> bytes;
  for (int id = params::kFirstBlock; id <= params::kLastBlock; ++id)
    for (int i = 0; i < params::BlockSlotCount(id) * 4; ++i) bytes.push_back(store.Byte(id, i));
  return bytes;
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
  const std::vector<uint8_t> before = AllBlocks(store);
  const bool accepted = params::DecodeAnswer(store, query, payload.get(), len, codeIdReload);
  if (!accepted) FUZZ_CHECK(AllBlocks(store) == before, "a rejected answer changed the store");
  return 0;
}
