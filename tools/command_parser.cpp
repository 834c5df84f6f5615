/*
 * Turns console text into command bytes. ParseCommand chooses text or hex parsing, then refuses
 * results longer than kMaxCommandBytes and marks empty ones. IsHexCommandText checks text against
 * the characters hex mode accepts. CommandEcho formats a command back for the display.
 */
#include "tools/command_parser.h"

#include <cstring>

#include "common/hex.h"
#include "tools/exchange_format.h"
#include "tools/tool_texts.h"

namespace tools {
namespace {

ParsedCommand ParseText(const std::string& text) {
  ParsedCommand result;
  const size_t prefixLength = std::strlen(kEscapePrefix);
  // Only the exact prefix followed by one character is the escape form; longer text that starts
  // with the prefix is sent as it is.
  if (text.size() == prefixLength + 1 && text.compare(0, prefixLength, kEscapePrefix) == 0) {
    result.bytes = {kEscapeByte, static_cast<uint8_t>(text.back())};
    return result;
  }
  result.bytes.assign(text.begin(), text.end());
  return result;
}

ParsedCommand ParseHex(const std::string& text) {
  ParsedCommand result;
  int value = 0;
  int digits = 0;
  for (char ch : text) {
    // A space closes a pending lone digit, so "1 23" gives 0x01 0x23, and "abc" gives 0xab then
    // 0x0c.
    if (ch == ' ') {
      if (digits > 0) result.bytes.push_back(static_cast<uint8_t>(value));
      value = digits = 0;
      continue;
    }
    const int digit = common::HexDigitValue(static_cast<unsigned char>(ch));
    // One character that is neither a hex digit nor a space refuses the whole command.
    if (digit < 0) return {CommandError::kNotHex, {}};
    value = value * 16 + digit;
    if (++digits == 2) {
      result.bytes.push_back(static_cast<uint8_t>(value));
      value = digits = 0;
    }
  }
  if (digits > 0) result.bytes.push_back(static_cast<uint8_t>(value));
  return result;
}

}  // namespace

ParsedCommand ParseCommand(const std::string& text, bool hexMode) {
  if (text.empty()) return {CommandError::kEmpty, {}};
  ParsedCommand result = hexMode ? ParseHex(text) : ParseText(text);
  if (result.error != CommandError::kNone) return result;
  // A command is sent whole or not at all: a cut command could do something else on the device.
  if (result.bytes.size() > static_cast<size_t>(kMaxCommandBytes)) {
    return {CommandError::kTooLong, {}};
  }
  // Hex text made only of spaces parses to no bytes and so counts as empty.
  if (result.bytes.empty()) result.error = CommandError::kEmpty;
  return result;
}

bool IsHexCommandText(const std::string& text) {
  for (char ch : text) {
    if (ch != ' ' && !common::IsHexDigit(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

std::string CommandEcho(const std::string& text, const std::vector<uint8_t>& bytes, bool hexMode) {
  return hexMode ? HexPairs(bytes.data(), bytes.size(), HexCase::kLower) : text;
}

}  // namespace tools
