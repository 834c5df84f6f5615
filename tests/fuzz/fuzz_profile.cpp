// Profiles: any text parses or is refused with a line inside the text and nothing half-parsed;
// what parses applies within the catalogue's ranges, and a profile written from the result
// parses back to the same values.

#include <string_view>

#include "fuzz_support.h"
#include "params/profile.h"
#include "params/value_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<params::ProfileEntry> entries;
  params::ProfileError error;
  if (!params::ParseProfile(text, &entries, &error)) {
    FUZZ_CHECK(entries.empty(), "a refused profile left entries");
    FUZZ_CHECK(error.line >= 1, "a refusal without a line");
    FUZZ_CHECK(!error.reason.empty(), "a refusal without a reason");
    return 0;
  }
  params::ParameterStore store;
  params::ApplyProfile(entries, store);
  params::ParameterStore scratch;
  std::string why;
  for (const params::ProfileEntry& entry : entries) {
    FUZZ_CHECK(params::ProfileSetting(*entry.def), "a setting no profile may carry");
    FUZZ_CHECK(
        params::SetValueFromText(scratch, *entry.def, params::FormatValue(*entry.def, store), &why),
        "an applied value outside its range");
  }
  std::vector<params::ProfileEntry> again;
  FUZZ_CHECK(params::ParseProfile(params::BuildProfile(store), &again, &error),
             "a written profile does not parse");
  params::ParameterStore back;
  params::ApplyProfile(again, back);
  for (const params::ProfileEntry& entry : entries)
    FUZZ_CHECK(params::FormatValue(*entry.def, back) == params::FormatValue(*entry.def, store),
               "a written profile reads back otherwise");
  return 0;
}
