/*
 * Reads and writes profile text against the catalogue. ProfileSetting decides which rows a profile
 * may carry, and ProfileSettings caches that list. ParseProfile walks the text line by line and
 * checks each value by storing it into a scratch store with SetValueFromText. ApplyProfile later
 * makes the same calls on the real store without checking. BuildProfile writes the admitted rows
 * from FormatValue and lists the rest as comments with the reason.
 */
#include "params/profile.h"

#include <map>

#include "common/escape.h"
#include "common/hex.h"
#include "params/value_text.h"

namespace params {
namespace {

bool IsSpace(char c) {
  // Newline is not a blank here, since lines are split on '\n' before trimming; dropping '\r' lets
  // CRLF files parse.
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The text between double quotes with its C escapes resolved; what follows the closing quote
// may only be blanks or a comment.
bool UnquoteText(std::string_view text, std::string* out, std::string* why) {
  if (text.empty() || text.front() != '"') {
    *why = "a text must stand in double quotes";
    return false;
  }
  // Scanning starts after the opening quote and stops at the first unescaped quote, so the quoted
  // text a\"b gives a"b.
  size_t i = 1;
  out->clear();
  for (;;) {
    if (i >= text.size()) {
      *why = "the text has no closing double quote";
      return false;
    }
    const char c = text[i++];
    if (c == '"') break;
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    if (i >= text.size()) {
      *why = "the text ends inside an escape";
      return false;
    }
    const char e = text[i++];
    switch (e) {
      case '\\':
        out->push_back('\\');
        break;
      case '"':
        out->push_back('"');
        break;
      case '\'':
        out->push_back('\'');
        break;
      case 'n':
        out->push_back('\n');
        break;
      case 'r':
        out->push_back('\r');
        break;
      case 't':
        out->push_back('\t');
        break;
      case 'a':
        out->push_back('\a');
        break;
      case 'b':
        out->push_back('\b');
        break;
      case 'f':
        out->push_back('\f');
        break;
      case 'v':
        out->push_back('\v');
        break;
      case 'x': {
        int value = 0, digits = 0;
        // At most two hex digits are read. \x41 gives 'A', \x4142 gives 'A' followed by the
        // characters 42, and \x with no hex digit fails.
        while (digits < 2 && i < text.size() && common::HexDigitValue(text[i]) >= 0) {
          value = value * 16 + common::HexDigitValue(text[i++]);
          ++digits;
        }
        if (digits == 0) {
          *why = "\\x needs hexadecimal digits";
          return false;
        }
        out->push_back(static_cast<char>(value));
        break;
      }
      default:
        *why = std::string("unknown escape \\") + e;
        return false;
    }
  }
  const std::string_view rest = Trim(text.substr(i));
  // A '#' after the closing quote starts a comment, but a '#' inside the quotes is part of the
  // text.
  if (!rest.empty() && rest.front() != '#') {
    *why = "unexpected characters after the closing double quote";
    return false;
  }
  return true;
}

// An unquoted value: up to a comment, without surrounding blanks.
std::string_view PlainValue(std::string_view text) {
  const size_t hash = text.find('#');
  // A '#' ends an unquoted value, so such a value cannot contain one.
  return Trim(hash == std::string_view::npos ? text : text.substr(0, hash));
}

}  // namespace

bool ProfileSetting(const ParamDef& def, std::string* why) {
  std::string reason;
  // The checks run in order and the first that matches sets the reason. A row with neither a
  // setting code nor a query therefore reports only the setting-code reason.
  if (def.rule == Rule::None || def.step == Step::NotSent)
    reason = "has no setting code on the device";
  else if (def.query == nullptr || def.query[0] == '\0')
    reason = "is not reported by the device, so it cannot be compared or verified";
  else if (def.step == Step::Interface)
    reason = "changes the link to the device (velcon-cli set changes it)";
  else if (def.rule == Rule::FramedSet)
    reason = "is factory data of one device (velcon-cli set --factory-data writes it)";
  if (why != nullptr) *why = reason;
  return reason.empty();
}

const std::vector<const ParamDef*>& ProfileSettings() {
  // The list is built on the first call, in catalogue order, and later calls return the same
  // vector.
  static const std::vector<const ParamDef*> list = [] {
    std::vector<const ParamDef*> rows;
    for (const ParamDef& def : Catalogue())
      if (ProfileSetting(def)) rows.push_back(&def);
    return rows;
  }();
  return list;
}

bool ParseProfile(std::string_view text, std::vector<ProfileEntry>* entries, ProfileError* error) {
  std::vector<ProfileEntry> parsed;
  // Duplicates are keyed by the row's catalogue name rather than by the line's spelling.
  std::map<std::string_view, int> seen;
  // Each value is stored here only to check it. *entries is written only after every line passes,
  // so a failure leaves it untouched.
  ParameterStore scratch;
  int lineNumber = 0;
  auto fail = [&](std::string reason) {
    *error = {lineNumber, std::move(reason)};
    return false;
  };
  while (!text.empty()) {
    ++lineNumber;
    // The last line need not end with '\n', and a trailing newline adds no extra line.
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // Blank and comment lines are skipped before this test, so a NUL in a comment is accepted.
    if (line.find('\0') != std::string_view::npos) return fail("the line holds a NUL byte");
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected name = value");
    const std::string_view name = Trim(line.substr(0, eq));
    if (name.empty()) return fail("the line names no setting");
    const ParamDef* def = FindParam(name);
    if (def == nullptr)
      return fail("unknown setting \"" + std::string(name) + "\" (velcon-cli params lists them)");
    std::string why;
    if (!ProfileSetting(*def, &why)) return fail(std::string(name) + " " + why);
    if (auto [it, fresh] = seen.emplace(def->name, lineNumber); !fresh)
      return fail(std::string(name) + " is already set on line " + std::to_string(it->second));
    const std::string_view valueText = Trim(line.substr(eq + 1));
    ProfileEntry entry{def, {}, lineNumber};
    // Texts must be quoted. Other kinds take the text up to any '#', and an empty value is
    // refused.
    if (def->kind == Kind::Text) {
      if (!UnquoteText(valueText, &entry.value, &why)) return fail(std::string(name) + ": " + why);
    } else {
      entry.value = std::string(PlainValue(valueText));
      if (entry.value.empty()) return fail(std::string(name) + " has no value");
    }
    // The reason from SetValueFromText is passed on as it stands.
    if (!SetValueFromText(scratch, *def, entry.value, &why)) return fail(why);
    parsed.push_back(std::move(entry));
  }
  *entries = std::move(parsed);
  return true;
}

void ApplyProfile(const std::vector<ProfileEntry>& entries, ParameterStore& store) {
  std::string ignored;
  for (const ProfileEntry& entry : entries)
    SetValueFromText(store, *entry.def, entry.value, &ignored);
}

std::string QuoteText(std::string_view text) {
  return "\"" + common::EscapeBytes(text, true) + "\"";
}

std::string ProfileLine(const ParamDef& def, const ParameterStore& store) {
  const std::string value = FormatValue(def, store);
  // Texts are quoted so that ParseProfile can read the line back.
  return std::string(def.name) + " = " + (def.kind == Kind::Text ? QuoteText(value) : value);
}

std::string BuildProfile(const ParameterStore& store) {
  std::string text = "# Velcon profile: one setting per line, name = value\n";
  std::string notes;
  ParameterStore scratch;
  for (const ParamDef& def : Catalogue()) {
    std::string why;
    // A row becomes a setting line only if it is profile-settable and its formatted value converts
    // back, so every written line parses. Otherwise it goes to the notes with the reason from
    // whichever check failed.
    if (ProfileSetting(def, &why) && SetValueFromText(scratch, def, FormatValue(def, store), &why))
      text += ProfileLine(def, store) + "\n";
    else
      notes += "# " + ProfileLine(def, store) + "    (" + why + ")\n";
  }
  // The notes follow a blank line and their own heading; when every row is admitted, the heading
  // stands with nothing under it.
  return text + "\n# Not carried by a profile:\n" + notes;
}

}  // namespace params
