/*
 * Converts parameter values to and from the text a user types. For text parameters,
 * SetValueFromText checks length and forbidden characters. For the others it parses a number or
 * flag word and checks it against the definition's range, or against fixed lists for the baud and
 * stroke-delay rules. RangeText describes the same limits for error messages.
 */
#include "params/value_text.h"

#include <charconv>

namespace params {
namespace {

bool ParseNumber(const std::string& text, uint32_t* value) {
  if (text.empty()) return false;
  int base = 10;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // A 0x or 0X prefix switches to hex only with something after it: "0x1F" gives 31, while "0x"
  // alone is read as decimal and fails on the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    begin += 2;
  }
  uint32_t v = 0;
  auto [ptr, ec] = std::from_chars(begin, end, v, base);
  // Signs, spaces, trailing characters and values beyond 32 bits are all rejected, since
  // from_chars must consume the whole text without error.
  if (ec != std::errc() || ptr != end) return false;
  *value = v;
  return true;
}

bool IsListedBaud(uint32_t baud) {
  for (uint32_t b : BaudCodeTable())
    if (b == baud) return true;
  return false;
}

}  // namespace

std::string FormatValue(const ParamDef& def, const ParameterStore& store) {
  if (def.kind == Kind::Text) return store.GetText(def);
  return std::to_string(store.Get(def));
}

bool SetValueFromText(ParameterStore& store, const ParamDef& def, const std::string& text,
                      std::string* error) {
  const std::string name(def.name);
  if (def.kind == Kind::Text) {
    if (text.size() > def.max) {
      *error = name + " holds at most " + std::to_string(def.max) + " characters";
      return false;
    }
    for (char c : text) {
      // The device's quoted strings have no escapes, and a NUL ends a field.
      if (c == '"' || c == '\0') {
        *error = name + " cannot hold a double quote";
        return false;
      }
    }
    store.SetText(def, text);
    return true;
  }
  uint32_t value = 0;
  if (def.kind == Kind::Flag && (text == "on" || text == "true"))
    value = 1;
  else if (def.kind == Kind::Flag && (text == "off" || text == "false"))
    value = 0;
  else if (!ParseNumber(text, &value)) {
    *error = name + " takes a number, not \"" + text + "\"";
    return false;
  }
  // Baud and stroke-delay values replace the min/max check with their own lists, so a baud inside
  // min..max that is absent from the table is refused.
  bool fits = value >= def.min && value <= def.max;
  if (def.rule == Rule::BaudIndex) fits = IsListedBaud(value);
  if (def.rule == Rule::StrokeDelay) fits = value == 0 || value == 20 || value == 40;
  if (!fits) {
    *error = name + " must be " + RangeText(def) + ", not " + text;
    return false;
  }
  store.Set(def, value);
  return true;
}

std::string RangeText(const ParamDef& def) {
  if (def.kind == Kind::Text) return "text of at most " + std::to_string(def.max) + " characters";
  if (def.rule == Rule::BaudIndex) {
    std::string list;
    for (uint32_t b : BaudCodeTable()) list += (list.empty() ? "" : "|") + std::to_string(b);
    return list;
  }
  if (def.rule == Rule::StrokeDelay) return "0|20|40";
  if (def.kind == Kind::BitSet) return "32-bit set";
  return std::to_string(def.min) + ".." + std::to_string(def.max);
}

}  // namespace params
