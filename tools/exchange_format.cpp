/*
 * Turns link traffic into the text lines of the console and the receive monitor. Bytes are shown
 * either as hex pairs (lower case for console answers, upper case for monitor bursts) or as
 * readable text. Each exchange or burst starts with a header filled from a printf-style format and
 * ends with CR LF. FormatMonitorEntry first has NameScans split the burst into scans. In text
 * display it then puts each scan on its own line.
 */
#include "tools/exchange_format.h"

#include <cstdio>

#include "common/hex.h"
#include "tools/scan_names.h"
#include "tools/tool_texts.h"
#include "tools/visible_text.h"

namespace tools {
namespace {

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, format, args...);
  // snprintf returns a negative count on an encoding error, and that case gives an empty string.
  return std::string(line, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

std::string HexPairs(const uint8_t* bytes, size_t count, HexCase hexCase) {
  std::string out;
  // Three characters a byte, two digits and a space: 0x4F gives "4f " in lower case.
  out.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    for (int nibble : {bytes[i] >> 4, bytes[i] & 0x0F}) {
      char ch = common::HexDigitChar(nibble);
      // Only characters from 'A' upwards are shifted to lower case; the digits '0' to '9' lie
      // below 'A' and pass unchanged.
      if (hexCase == HexCase::kLower && ch >= 'A') ch = static_cast<char>(ch - 'A' + 'a');
      out.push_back(ch);
    }
    out.push_back(' ');
  }
  return out;
}

std::string AnswerAsText(const uint8_t* bytes, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    // Control bytes become spaces, so an answer holding CR or LF stays on its one "<<" line; bytes
    // 0x80 to 0xFE pass as they are.
    out.push_back(b < 0x20 || b == 0xFF ? ' ' : static_cast<char>(b));
  }
  return out;
}

std::string FormatExchange(int counter, const std::string& commandEcho, const uint8_t* answer,
                           size_t answerCount, bool showHex) {
  std::string out = Printf(kExchangeHeaderFormat, counter);
  out += ">>";
  out += commandEcho;
  out += "\r\n<<";
  if (answerCount == 0) {
    out += kNoAnswerText;
  } else {
    out += showHex ? HexPairs(answer, answerCount, HexCase::kLower)
                   : AnswerAsText(answer, answerCount);
  }
  out += "\r\n";
  return out;
}

std::string FormatMonitorEntry(int counter, const uint8_t* bytes, size_t count, bool showHex,
                               const ScanFraming* framing, int* scans) {
  static const ScanFraming kUnframed;
  // Scans are named even in hex display, so *scans is filled whichever display is chosen.
  const std::vector<NamedScan> named = NameScans(framing ? *framing : kUnframed, bytes, count);
  if (scans) *scans = static_cast<int>(named.size());
  // The format takes the byte count first and the counter second.
  std::string out = Printf(kEntryHeaderFormat, static_cast<int>(count), counter);
  if (showHex) {
    out += HexPairs(bytes, count, HexCase::kUpper);
  } else {
    for (size_t i = 0; i < named.size(); ++i) {
      // CR LF goes only between scans; the last line gets its CR LF below.
      if (i > 0) out += "\r\n";
      if (!named[i].symbology.empty()) out += "[" + named[i].symbology + "] ";
      out += VisibleControls(named[i].bytes);
    }
  }
  out += "\r\n";
  return out;
}

}  // namespace tools
