#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// One JSON object, built field by field in order; values are escaped as they are added.
class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view value);
  JsonObject& Add(std::string_view key, const char* value) {
    return Add(key, std::string_view(value));
  }
  JsonObject& Add(std::string_view key, long long value);
  JsonObject& Add(std::string_view key, int value) {
    return Add(key, static_cast<long long>(value));
  }
  JsonObject& Add(std::string_view key, bool value);
  // value is already JSON (an array or a nested object).
  JsonObject& AddRaw(std::string_view key, std::string_view json);
  std::string Str() const { return "{" + body_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string body_;
};

std::string JsonString(std::string_view text);

// "51 58 54" (upper-case pairs, one space between).
std::string HexBytes(const uint8_t* bytes, size_t count);
// Bytes as text, with \r, \n, \t, \\ and \xNN for anything not printable ASCII.
std::string EscapedText(const uint8_t* bytes, size_t count);
// Hex pairs with optional spaces ("7E 00 00 02", "7e000002") into bytes; false on anything else.
bool ParseHexBytes(std::string_view text, std::vector<uint8_t>* bytes);

}  // namespace cli
