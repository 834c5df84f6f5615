/*
 * Tests the console's pure helpers with tables of cases and no link. ParseCommand turns text or
 * hex into bytes. CommandEcho and IsHexCommandText handle how a command is checked and echoed.
 * CommandHistory keeps recent entries, the format functions lay out exchange and monitor entries,
 * and MonitorInactivityMs picks the quiet time per baud.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/command_history.h"
#include "tools/command_parser.h"
#include "tools/exchange_format.h"
#include "tools/monitor_timing.h"

namespace tools {
namespace {

using Bytes = std::vector<uint8_t>;

struct ParseCase {
  const char* text;
  bool hex;
  CommandError error;
  Bytes bytes;
};

// In hex mode, digits pair up between spaces, and a lone digit is one byte. So "123" gives 0x12
// 0x03, and " a " gives 0x0A.
TEST(CommandParser, TextHexAndEscapeForms) {
  const ParseCase cases[] = {
      {"!\\1bZ", false, CommandError::kNone, {0x1B, 'Z'}},
      // Only the exact five-character form is the escape command.
      {"!\\1bZZ", false, CommandError::kNone, {'!', '\\', '1', 'b', 'Z', 'Z'}},
      {"!\\1b", false, CommandError::kNone, {'!', '\\', '1', 'b'}},
      {"?", false, CommandError::kNone, {'?'}},
      {"1 2 AB", true, CommandError::kNone, {0x01, 0x02, 0xAB}},
      {"7e0001ff", true, CommandError::kNone, {0x7E, 0x00, 0x01, 0xFF}},
      {"123", true, CommandError::kNone, {0x12, 0x03}},
      {"  a   bc  ", true, CommandError::kNone, {0x0A, 0xBC}},
      {"12 G3", true, CommandError::kNotHex, {}},
      {"", false, CommandError::kEmpty, {}},
      {"   ", true, CommandError::kEmpty, {}},
  };
  for (const ParseCase& c : cases) {
    const ParsedCommand parsed = ParseCommand(c.text, c.hex);
    EXPECT_EQ(parsed.error, c.error) << c.text;
    EXPECT_EQ(parsed.bytes, c.bytes) << c.text;
  }
}

// 4096 bytes pass whole, while 4097 give kTooLong instead of a cut command. This holds for hex
// input as well.
TEST(CommandParser, RefusesMoreThan4096BytesInsteadOfCutting) {
  EXPECT_EQ(ParseCommand(std::string(4096, 'A'), false).bytes.size(), 4096u);
  EXPECT_EQ(ParseCommand(std::string(4097, 'A'), false).error, CommandError::kTooLong);
  std::string hex;
  for (int i = 0; i < 4097; ++i) hex += "00 ";
  EXPECT_EQ(ParseCommand(hex, true).error, CommandError::kTooLong);
}

TEST(CommandParser, HexTextCheckAndEcho) {
  EXPECT_TRUE(IsHexCommandText("01 aB fF"));
  EXPECT_FALSE(IsHexCommandText("01,02"));
  EXPECT_FALSE(IsHexCommandText("0x01"));
  const ParsedCommand parsed = ParseCommand("1 2 AB", true);
  // The hex echo is rebuilt from the bytes, as two lowercase digits and a space each, not taken
  // from the typed text.
  EXPECT_EQ(CommandEcho("1 2 AB", parsed.bytes, true), "01 02 ab ");
  EXPECT_EQ(CommandEcho("!\\1bZ", {0x1B, 'Z'}, false), "!\\1bZ");
}

// Entries are newest first, and re-adding "A" moves it to the front rather than adding a copy.
// After C0..C8 the list holds C8..C0 and then A, ten entries, so "B" is dropped.
TEST(CommandHistory, KeepsNewestTenWithoutDuplicates) {
  CommandHistory history;
  history.Add("A");
  history.Add("B");
  history.Add("A");
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{"A", "B"}));
  for (int i = 0; i < 9; ++i) history.Add("C" + std::to_string(i));
  ASSERT_EQ(history.Entries().size(), 10u);
  EXPECT_EQ(history.Entries().front(), "C8");
  EXPECT_EQ(history.Entries().back(), "A");  // "B" was the oldest and went
}

TEST(ExchangeFormat, AnswerShownAsTextOrHex) {
  const uint8_t ok[] = {'O', 'K', '\r', '\n'};
  EXPECT_EQ(FormatExchange(0, "?", ok, 4, false),
            "============ Command-Answer   Count=0 ============\r\n>>?\r\n<<OK  \r\n");
  EXPECT_EQ(FormatExchange(7, "?", ok, 4, true),
            "============ Command-Answer   Count=7 ============\r\n>>?\r\n<<4f 4b 0d 0a \r\n");
  EXPECT_EQ(FormatExchange(1, "x", nullptr, 0, false),
            "============ Command-Answer   Count=1 ============\r\n>>x\r\n<<null.\r\n");
  const uint8_t odd[] = {0x00, 0x1F, 0x20, 0x7E, 0xFF, 0x80};
  // In AnswerAsText, 0x00, 0x1F and 0xFF become spaces, while 0x20, 0x7E and 0x80 stay as they
  // are.
  EXPECT_EQ(AnswerAsText(odd, sizeof odd), std::string("   ~ \x80"));
}

TEST(ExchangeFormat, MonitorEntryShowsControlBytesByName) {
  const uint8_t scan[] = {'1', 0x00, '2', '\r', '\n'};
  // Text mode names control bytes such as <NUL>, <CR> and <LF>. Hex mode uses uppercase digits,
  // each followed by a space. The header gives the byte count.
  EXPECT_EQ(FormatMonitorEntry(3, scan, sizeof scan, false),
            "============ Decoding-Length=5   Count=3 ============\r\n1<NUL>2<CR><LF>\r\n");
  EXPECT_EQ(FormatMonitorEntry(0, scan, sizeof scan, true),
            "============ Decoding-Length=5   Count=0 ============\r\n31 00 32 0D 0A \r\n");
}

// For serial links the time has a floor of 20 ms from 8000 baud up and grows below that. For
// example, 7900 gives 21 and 1200 gives 88. A non-serial link gets 20 ms whatever its baud.
TEST(MonitorTiming, InactivityByBaud) {
  struct {
    bool serial;
    int baud;
    int ms;
  } cases[] = {{true, 1200, 88},   {true, 9600, 20}, {true, 8000, 20}, {true, 7900, 21},
               {true, 115200, 20}, {true, 300, 97},  {false, 1200, 20}};
  for (const auto& c : cases) EXPECT_EQ(MonitorInactivityMs(c.serial, c.baud), c.ms) << c.baud;
}

}  // namespace
}  // namespace tools
