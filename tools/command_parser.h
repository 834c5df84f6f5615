#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

enum class CommandError {
  kNone,
  kEmpty,
  kNotHex,   // hex mode and a character other than a digit or a space
  kTooLong,  // more than kMaxCommandBytes bytes
};

struct ParsedCommand {
  CommandError error = CommandError::kNone;
  std::vector<uint8_t> bytes;
};

// The bytes a console command sends. Text mode sends the characters as they are, except the
// five-character escape form "!\1b" + X, which sends ESC and X. Hex mode reads digit pairs, high
// nibble first; a lone digit before a space or the end is a byte of its own.
ParsedCommand ParseCommand(const std::string& text, bool hexMode);

// True when text holds only hexadecimal digits and spaces (what the hex mode accepts).
bool IsHexCommandText(const std::string& text);

// The command as the exchange shows it: the text itself, or in hex mode each byte as "%02x ".
std::string CommandEcho(const std::string& text, const std::vector<uint8_t>& bytes, bool hexMode);

}  // namespace tools
