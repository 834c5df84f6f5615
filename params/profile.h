#pragma once

// Profiles: a configuration as readable text, one "name = value" line per setting (catalogue
// names; texts in double quotes with C escapes; '#' starts a comment). A profile may name only
// some settings; the others stay as the device has them.

#include <string>
#include <string_view>
#include <vector>

#include "params/catalogue.h"
#include "params/parameter_store.h"

namespace params {

// Whether a profile, a diff and a verified apply may carry `def`: it has a setting code, the
// device reports it (so it can be compared and read back), and writing it leaves the link as it
// is. *why (if given) says why not.
bool ProfileSetting(const ParamDef& def, std::string* why = nullptr);

// The rows ProfileSetting admits, in catalogue order.
const std::vector<const ParamDef*>& ProfileSettings();

struct ProfileEntry {
  const ParamDef* def = nullptr;
  std::string value;  // as SetValueFromText takes it (texts unquoted and unescaped)
  int line = 0;
};

struct ProfileError {
  int line = 0;  // 1-based
  std::string reason;
};

// Parses and checks a whole profile: names, ranges (the catalogue's), texts and duplicates.
// False with *error naming the first bad line; nothing is half-parsed then.
bool ParseProfile(std::string_view text, std::vector<ProfileEntry>* entries, ProfileError* error);

// Stores the entries in the current copies (they were checked by ParseProfile).
void ApplyProfile(const std::vector<ProfileEntry>& entries, ParameterStore& store);

// "name = value" for the current value; texts quoted with C escapes.
std::string ProfileLine(const ParamDef& def, const ParameterStore& store);
// A whole profile of the current values: every profile setting as a line, and the settings a
// profile cannot carry (read-only, link, factory data) as comments for reference.
std::string BuildProfile(const ParameterStore& store);

// A text in double quotes: \\, \", \n, \r, \t, and \xNN for other bytes outside printable ASCII.
std::string QuoteText(std::string_view text);

}  // namespace params
