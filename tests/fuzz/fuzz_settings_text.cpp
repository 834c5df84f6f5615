// Burnwell's settings text: any text is read without harm, and after a value is written every
// key reads back the last value written to it, and the keys not written keep their values.

#include <map>

#include "flasher/settings_text.h"
#include "fuzz_support.h"

namespace {

const char* const kSections[] = {"LAST_DEVICE", "OTHER", "X"};
const char* const kKeys[] = {"COMPORT", "Baudrate", "HARDNAME", "FILE", "Mirror", "K"};

struct Reading {
  bool found = false;
  std::string text;
  bool isNumber = false;
  std::vector<int> numbers;
  bool operator==(const Reading&) const = default;
};

Reading Read(const flasher::SettingsText& s, const std::string& section, const std::string& key) {
  Reading r;
  r.found = s.GetString(section, key, &r.text, 100000);
  r.isNumber = s.GetNumbers(section, key, &r.numbers);
  if (r.isNumber) {
    int first = -1;
    FUZZ_CHECK(s.GetNumber(section, key, &first) && first == r.numbers.front(),
               "GetNumber disagrees with GetNumbers");
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  flasher::SettingsText settings(in.ConsumeRandomLengthString(4000));

  std::map<std::pair<int, int>, Reading> before;
  for (int s = 0; s < 3; ++s) {
    for (int k = 0; k < 6; ++k) before[{s, k}] = Read(settings, kSections[s], kKeys[k]);
  }

  // A few writes (a save makes five); each must read back at once and leave every other key as
  // it was.
  for (int writes = 0; writes < 8 && in.remaining_bytes() > 0; ++writes) {
    const int s = in.ConsumeIntegralInRange(0, 2);
    const int k = in.ConsumeIntegralInRange(0, 5);
    const int kind = in.ConsumeIntegralInRange(0, 2);
    if (kind == 0) {
      const std::string value = in.ConsumeRandomLengthString(300);
      FUZZ_CHECK(settings.PutString(kSections[s], kKeys[k], value), "PutString refused");
      std::string back;
      FUZZ_CHECK(settings.GetString(kSections[s], kKeys[k], &back, 100000), "text not found");
      FUZZ_CHECK(back == value, "text read back differs");
    } else if (kind == 1) {
      const int value = in.ConsumeIntegralInRange(0, 0x7FFFFFFF);
      FUZZ_CHECK(settings.PutNumber(kSections[s], kKeys[k], value), "PutNumber refused");
      int back = -1;
      FUZZ_CHECK(settings.GetNumber(kSections[s], kKeys[k], &back) && back == value,
                 "number read back differs");
    } else {
      std::vector<int> values(in.ConsumeIntegralInRange(1, 40));
      for (int& v : values) v = in.ConsumeIntegralInRange(0, 0x7FFFFFFF);
      FUZZ_CHECK(settings.PutNumbers(kSections[s], kKeys[k], values), "PutNumbers refused");
      std::vector<int> back;
      FUZZ_CHECK(settings.GetNumbers(kSections[s], kKeys[k], &back) && back == values,
                 "numbers read back differ");
    }
    before[{s, k}] = Read(settings, kSections[s], kKeys[k]);
    for (const auto& [where, reading] : before) {
      FUZZ_CHECK(Read(settings, kSections[where.first], kKeys[where.second]) == reading,
                 "a key not written changed");
    }
  }
  return 0;
}
