#include "flasher/settings_text.h"

#include <cctype>
#include <cstdio>

#include "common/hex.h"

namespace flasher {
namespace {

constexpr const char* kNewline = "\r\n";

struct Extent {
  size_t begin = std::string::npos;  // first line after the section line
  size_t end = std::string::npos;    // the next section's line or the end of the text
  size_t firstLine = 0;              // the index of begin's line among the lines
};

// End of a logical line starting at pos: the CR or LF that is not part of a continuation (a
// backslash and the two characters after it).
size_t LogicalLineEnd(const std::string& text, size_t pos) {
  while (pos < text.size()) {
    if (text[pos] == '\\') {
      pos += 3;
      continue;
    }
    if (text[pos] == '\r' || text[pos] == '\n') return pos;
    ++pos;
  }
  return text.size();
}

// Start of the logical line after the one starting at pos (past CR, LF or CR LF); npos when
// that line runs to the end of the text. Lines are always found by walking from the start, so
// that a '[' or "KEY=" inside a value or a continuation is never taken for a line of its own.
size_t NextLine(const std::string& text, size_t pos) {
  const size_t end = LogicalLineEnd(text, pos);
  if (end >= text.size()) return std::string::npos;
  return text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
}

Extent FindSection(const std::string& text, const std::vector<size_t>& lines,
                   const std::string& section) {
  Extent e;
  const std::string header = "[" + section + "]";
  size_t at = 0;
  while (at < lines.size() && text.compare(lines[at], header.size(), header) != 0) ++at;
  if (at == lines.size()) return e;
  e.firstLine = at + 1;
  e.begin = e.firstLine < lines.size() ? lines[e.firstLine] : text.size();
  e.end = text.size();
  for (size_t i = e.firstLine; i < lines.size() && lines[i] < text.size(); ++i) {
    if (text[lines[i]] == '[') {
      e.end = lines[i];
      break;
    }
  }
  return e;
}

// Start of the key's line inside the extent, or npos.
size_t FindKey(const std::string& text, const std::vector<size_t>& lines, const Extent& e,
               const std::string& key) {
  const std::string lead = key + "=";
  for (size_t i = e.firstLine; i < lines.size() && lines[i] < e.end; ++i) {
    if (text.compare(lines[i], lead.size(), lead) == 0) return lines[i];
  }
  return std::string::npos;
}

bool ParseNumbers(const std::string& raw, std::vector<int>* values) {
  if (raw.empty() || raw.front() == ',' || !std::isdigit(static_cast<unsigned char>(raw.back())))
    return false;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '-') return false;  // negative values are refused
    if (c == '+') {
      const bool atStart = i == 0 || raw[i - 1] == ',';
      if (!atStart || i + 1 >= raw.size() || !std::isdigit(static_cast<unsigned char>(raw[i + 1])))
        return false;
      continue;
    }
    if (c != ',' && !std::isdigit(static_cast<unsigned char>(c))) return false;
    if (c == ',' && raw[i - 1] == ',') return false;
  }
  values->clear();
  size_t pos = 0;
  while (pos < raw.size()) {
    size_t comma = raw.find(',', pos);
    std::string item =
        raw.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    if (!item.empty() && item[0] == '+') item.erase(0, 1);
    if (item.empty() || item.size() > 10) return false;
    const long long v = std::stoll(item);
    if (v > 0x7FFFFFFF) return false;
    values->push_back(static_cast<int>(v));
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return !values->empty();
}

// Plain values are written as they are, unless they could be read as something else: control
// characters, a backslash (the continuation mark) or a leading "hex:" or "dword:".
bool NeedsHex(const std::string& value) {
  if (value.rfind("hex:", 0) == 0 || value.rfind("dword:", 0) == 0) return true;
  for (unsigned char c : value) {
    if (c < 32 || c > 126 || c == '\\') return true;
  }
  return false;
}

}  // namespace

const std::vector<size_t>& SettingsText::Lines() const {
  if (lines_.empty()) {
    for (size_t line = 0; line != std::string::npos; line = NextLine(text_, line))
      lines_.push_back(line);
  }
  return lines_;
}

bool SettingsText::RawValue(const std::string& section, const std::string& key,
                            std::string* raw) const {
  const Extent e = FindSection(text_, Lines(), section);
  if (e.begin == std::string::npos) return false;
  const size_t line = FindKey(text_, Lines(), e, key);
  if (line == std::string::npos) return false;
  raw->clear();
  size_t pos = line + key.size() + 1;
  while (pos < text_.size()) {
    const char c = text_[pos];
    if (c == '\\') {
      pos += 3;
      continue;
    }
    if (c == '\r' || c == '\n') break;
    raw->push_back(c);
    ++pos;
  }
  return true;
}

bool SettingsText::GetNumbers(const std::string& section, const std::string& key,
                              std::vector<int>* values) const {
  std::string raw;
  return RawValue(section, key, &raw) && ParseNumbers(raw, values);
}

bool SettingsText::GetNumber(const std::string& section, const std::string& key, int* value) const {
  std::vector<int> values;
  if (!GetNumbers(section, key, &values)) return false;
  *value = values.front();
  return true;
}

bool SettingsText::GetString(const std::string& section, const std::string& key, std::string* value,
                             size_t maxBytes) const {
  std::string raw;
  if (!RawValue(section, key, &raw)) return false;
  std::string out;
  if (raw.rfind("hex:", 0) == 0) {
    size_t i = 4;
    while (i < raw.size()) {
      if (i + 1 >= raw.size() || !common::IsHexDigit(raw[i]) || !common::IsHexDigit(raw[i + 1]))
        return false;
      out.push_back(static_cast<char>(common::HexDigitValue(raw[i]) * 16 +
                                      common::HexDigitValue(raw[i + 1])));
      i += 2;
      if (i < raw.size() && raw[i] == ',') ++i;
    }
  } else if (raw.rfind("dword:", 0) == 0) {
    for (size_t i = 6; i < raw.size() && common::IsHexDigit(raw[i]); ++i) out.push_back(raw[i]);
  } else {
    out = raw;
  }
  if (out.size() > maxBytes) out.resize(maxBytes);
  *value = out;
  return true;
}

bool SettingsText::PutRaw(const std::string& section, const std::string& key,
                          const std::string& raw) {
  if (key.empty() || section.empty()) return false;
  // Continuation: after every kMaxLine characters of "KEY=value" a backslash, CR and LF.
  const std::string logical = key + "=" + raw;
  std::string line;
  for (size_t i = 0; i < logical.size(); ++i) {
    if (i > 0 && i % kMaxLine == 0) line += "\\\r\n";
    line.push_back(logical[i]);
  }

  // Text appended at the end starts a line of its own (the last line starts at the end), also
  // after a last line that ends in a continuation mark.
  auto closeLastLine = [this] {
    while (Lines().back() != text_.size()) {
      text_ += kNewline;
      lines_.clear();
    }
  };
  const Extent e = FindSection(text_, Lines(), section);
  const size_t at = e.begin == std::string::npos ? e.begin : FindKey(text_, Lines(), e, key);
  if (e.begin == std::string::npos) {
    closeLastLine();
    text_ += "[" + section + "]" + kNewline + line + kNewline;
  } else if (at != std::string::npos) {
    text_.replace(at, LogicalLineEnd(text_, at) - at, line);
  } else if (e.end == text_.size()) {  // a new key at the end of the section's lines
    closeLastLine();
    text_ += line + kNewline;
  } else {
    std::string addition = line + kNewline;
    if (e.end > 0 && text_[e.end - 1] != '\n') addition = kNewline + addition;
    text_.insert(e.end, addition);
  }
  lines_.clear();
  return true;
}

bool SettingsText::PutNumbers(const std::string& section, const std::string& key,
                              const std::vector<int>& values) {
  std::string raw;
  for (size_t i = 0; i < values.size(); ++i) {
    raw += std::to_string(values[i]);
    if (i + 1 < values.size()) raw += ",";
  }
  return PutRaw(section, key, raw);
}

bool SettingsText::PutNumber(const std::string& section, const std::string& key, int value) {
  return PutRaw(section, key, std::to_string(value));
}

bool SettingsText::PutString(const std::string& section, const std::string& key,
                             const std::string& value) {
  if (!NeedsHex(value)) return PutRaw(section, key, value);
  std::string raw = "hex:";
  char pair[4];
  for (size_t i = 0; i < value.size(); ++i) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(value[i]));
    raw += pair;
    if (i + 1 < value.size()) raw += ",";
  }
  return PutRaw(section, key, raw);
}

}  // namespace flasher
