/*
 * Turns values into text for printing and reads hex text back. JsonString escapes text for JSON,
 * and JsonObject joins key-value pairs into one object, escaping each value as it is added.
 * HexBytes and EscapedText show raw device bytes, and ParseHexBytes reads hex pairs into bytes.
 */
#include "cli/output.h"

#include <cstdio>

#include "common/escape.h"
#include "common/hex.h"

namespace cli {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          // Device bytes are not necessarily UTF-8: every byte outside ASCII is kept as its value.
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

void JsonObject::Key(std::string_view key) {
  // A comma goes before every key but the first, so Str() wraps a valid list of members.
  if (!body_.empty()) body_ += ",";
  body_ += JsonString(key) + ":";
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view value) {
  Key(key);
  body_ += JsonString(value);
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, long long value) {
  Key(key);
  body_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value) {
  Key(key);
  body_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
  Key(key);
  body_ += json;
  return *this;
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
  std::string out;
  // Two digits and one space per byte; for example {0x51, 0x0A} gives "51 0A".
  out.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += common::HexDigitChar(bytes[i] >> 4);
    out += common::HexDigitChar(bytes[i] & 0x0F);
  }
  return out;
}

std::string EscapedText(const uint8_t* bytes, size_t count) {
  return common::EscapeBytes(std::string_view(reinterpret_cast<const char*>(bytes), count), false);
}

bool ParseHexBytes(std::string_view text, std::vector<uint8_t>* bytes) {
  bytes->clear();
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == ',' || c == ':') {
      // Separators may come between bytes but never between the two digits of one byte, so "7 E"
      // fails. Empty text gives no bytes and true.
      if (high >= 0) return false;  // a lone digit before a separator
      continue;
    }
    const int value = common::HexDigitValue(static_cast<unsigned char>(c));
    if (value < 0) return false;
    if (high < 0) {
      high = value;
    } else {
      bytes->push_back(static_cast<uint8_t>(high * 16 + value));
      high = -1;
    }
  }
  // An odd number of digits leaves half a byte and fails; bytes already pushed stay in *bytes.
  return high < 0;
}

}  // namespace cli
