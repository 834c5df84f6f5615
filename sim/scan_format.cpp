/*
 * Assembles one scan's output from the prefix and suffix settings in DeviceState; a prefix whose
 * flag is off is an empty string, so all six orders share one table of pointers.
 */
#include "sim/scan_format.h"

namespace sim {

std::string FormatScan(const DeviceState& s, const Symbology& symbology, const std::string& data) {
  using namespace slots;
  const std::string codeId = s.Get(kPrefixBlock, 10) ? s.CodeId(symbology.codeType) : "";
  const std::string aim = s.Get(kPrefixBlock, 1) ? symbology.aimId : "";
  const std::string user =
      s.Get(kPrefixBlock, 2) ? s.Text(kPrefixBlock, kPrefixText, kPrefixTextSlots) : "";
  // The six orders: CodeID+AIM+User, CodeID+User+AIM, AIM+CodeID+User, AIM+User+CodeID,
  // User+CodeID+AIM, User+AIM+CodeID.
  const std::string* parts[6][3] = {{&codeId, &aim, &user}, {&codeId, &user, &aim},
                                    {&aim, &codeId, &user}, {&aim, &user, &codeId},
                                    {&user, &codeId, &aim}, {&user, &aim, &codeId}};
  // An order code above 5 falls back to order 0.
  const uint32_t order = s.Get(kPrefixBlock, 0) > 5 ? 0 : s.Get(kPrefixBlock, 0);
  std::string out;
  for (const std::string* part : parts[order]) out += *part;
  out += data;
  if (s.Get(kSuffixBlock, 0)) out += s.Text(kSuffixBlock, kSuffixText, kSuffixTextSlots);
  if (s.Get(186, 0)) {
    // A count of 1 adds only (186, 1); 2 or more adds both terminator bytes.
    const uint32_t count = s.Get(186, 3);
    if (count >= 1) out += static_cast<char>(s.Get(186, 1));
    if (count >= 2) out += static_cast<char>(s.Get(186, 2));
  }
  return out;
}

}  // namespace sim
