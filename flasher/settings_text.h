#pragma once

#include <string>
#include <vector>

// The flasher's own settings text: "[SECTION]" lines, "KEY=value" lines with CR LF ends, numbers
// in decimal, texts plain or as "hex:" bytes, long lines continued with a backslash.
namespace flasher {

class SettingsText {
 public:
  SettingsText() = default;
  explicit SettingsText(std::string text) : text_(std::move(text)) {}
  const std::string& Text() const { return text_; }

  // Reads a non-negative number (the first of a comma-separated list); false when the key is
  // missing or the value is malformed.
  bool GetNumber(const std::string& section, const std::string& key, int* value) const;
  bool GetNumbers(const std::string& section, const std::string& key,
                  std::vector<int>* values) const;
  // Reads a text value of at most maxBytes bytes (plain, "hex:" or "dword:").
  bool GetString(const std::string& section, const std::string& key, std::string* value,
                 size_t maxBytes) const;

  bool PutNumber(const std::string& section, const std::string& key, int value);
  bool PutNumbers(const std::string& section, const std::string& key,
                  const std::vector<int>& values);
  bool PutString(const std::string& section, const std::string& key, const std::string& value);

  // Longest line, counted from the start of the key name, before a continuation is inserted.
  static constexpr size_t kMaxLine = 125;

 private:
  // The raw value of a key with continuations removed; false when absent.
  bool RawValue(const std::string& section, const std::string& key, std::string* raw) const;
  bool PutRaw(const std::string& section, const std::string& key, const std::string& raw);
  // Where each logical line starts (the last one may start at the end of the text), found once
  // for each version of the text: every lookup goes through the lines from the first. So one
  // object is not for two threads at once, even to read.
  const std::vector<size_t>& Lines() const;

  std::string text_;
  mutable std::vector<size_t> lines_;  // empty until found; never empty once found
};

}  // namespace flasher
