/*
 * Parses one fault option, either a bare name or "name:arg", into FaultSettings by setting a flag,
 * storing a count or adding a query to one of the sets. Options add up across calls until "none"
 * puts every field back to its default.
 */
#include "sim/faults.h"

#include <charconv>

namespace sim {
namespace {

// Accepts only a complete run of decimal digits without a sign: empty text, "+3", "3x" and
// negative values all fail and leave *value untouched.
bool ParseCount(const std::string& text, int* value) {
  int v = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || v < 0) return false;
  *value = v;
  return true;
}

}  // namespace

bool ApplyFaultOption(const std::string& value, FaultSettings* faults, std::string* error) {
  const auto colon = value.find(':');
  const std::string name = value.substr(0, colon);
  // Without a colon the argument is empty, so a bare "hangup" or "delay" fails ParseCount and
  // lands in the error branch.
  const std::string arg = colon == std::string::npos ? "" : value.substr(colon + 1);
  if (name == "none" && arg.empty()) {
    *faults = FaultSettings{};
  } else if (name == "silent" && arg.empty()) {
    faults->silent = true;
  } else if (name == "garbage" && arg.empty()) {
    faults->garbage = true;
  } else if (name == "truncate" && arg.empty()) {
    faults->truncate = true;
  } else if (name == "corrupt" && arg.empty()) {
    faults->corrupt = true;
  } else if (name == "nak" && arg.empty()) {
    faults->nak = true;
  } else if (name == "hangup" && ParseCount(arg, &faults->hangupAfter)) {
  } else if (name == "delay" && ParseCount(arg, &faults->delayMs)) {
  } else if (name == "stray" && !arg.empty()) {
    // Naming a query that is already in the set changes nothing.
    faults->strayBefore.insert(arg);
  } else if (name == "overlong" && !arg.empty()) {
    faults->overlong.insert(arg);
  } else if (name == "mute" && !arg.empty()) {
    faults->mute.insert(arg);
  } else if (name == "forget" && !arg.empty() &&
             arg.find_first_not_of("0123456789") == std::string::npos) {
    faults->forget.insert(arg);
  } else {
    if (error) {
      *error = "bad fault \"" + value +
               "\" (expected none, silent, garbage, truncate, corrupt, nak, hangup:N, delay:MS, "
               "stray:QUERY, overlong:QUERY, mute:QUERY or forget:DIGITS)";
    }
    return false;
  }
  return true;
}

}  // namespace sim
