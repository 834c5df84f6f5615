/*
 * Checks how ToolDisplay builds its text log: newest entry first, at most forty entries, whole
 * entries dropped to stay within kMaxDisplayChars, auto-clear, and counter restart and wrap. It
 * then checks that the receive log written by AppendText and AppendReceivedBurst holds exactly the
 * bytes given. The display tests drive one ToolDisplay through AddExchange and AddReceived and
 * read it back through Text, TextLength and EntryCount. The log tests write one file in the
 * private temp folder, which TearDown deletes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "tools/receive_log.h"
#include "tools/tool_display.h"
#include "tools/tool_texts.h"

namespace tools {
namespace {

// Two-byte answer shared by the tests; callers pass its length 2 explicitly.
const uint8_t kOk[] = {'O', 'K'};

TEST(ToolDisplay, NewestExchangeFirstAndAtMostForty) {
  ToolDisplay display;
  // Counts start at 0, so the 45th exchange is Count=44, and the forty entries kept are c5 to c44
  // after c0 to c4 were dropped oldest first.
  for (int i = 0; i < 45; ++i) display.AddExchange("c" + std::to_string(i), kOk, 2, false, false);
  EXPECT_EQ(display.EntryCount(), 40u);
  const std::string text = display.Text();
  // Position 0 proves the newest header opens the text.
  EXPECT_EQ(text.find("============ Command-Answer   Count=44 "), 0u);
  EXPECT_LT(text.find("Count=44"), text.find("Count=43"));
  EXPECT_NE(text.find(">>c5\r\n"), std::string::npos);
  EXPECT_EQ(text.find(">>c4\r\n"), std::string::npos);
}

TEST(ToolDisplay, AutoClearKeepsOnlyTheNewest) {
  ToolDisplay display;
  const uint8_t scan[] = {'1', '2'};
  display.AddExchange("a", kOk, 2, false, false);
  display.AddReceived(scan, 2, false, false);
  // With the last argument true, the new entry replaces every earlier one, exchanges and received
  // bursts alike, so one entry is left.
  display.AddExchange("b", kOk, 2, false, true);
  EXPECT_EQ(display.EntryCount(), 1u);
  EXPECT_NE(display.Text().find(">>b"), std::string::npos);
  display.AddReceived(scan, 2, false, true);
  EXPECT_EQ(display.EntryCount(), 1u);
  EXPECT_NE(display.Text().find("Decoding-Length=2"), std::string::npos);
}

TEST(ToolDisplay, ReceivedEntriesTrimmedWholeWithinCharacterLimit) {
  ToolDisplay display;
  std::vector<uint8_t> burst(10240, 'x');
  for (int i = 0; i < 40; ++i) display.AddReceived(burst.data(), burst.size(), false, false);
  EXPECT_LE(display.TextLength(), static_cast<size_t>(kMaxDisplayChars));
  const std::string text = display.Text();
  EXPECT_EQ(text.size(), display.TextLength());
  // Only whole entries remain: the text starts with the newest header and ends with an entry end.
  EXPECT_EQ(text.find("============ Decoding-Length=10240   Count=39 "), 0u);
  // Ending in x then CR LF shows the oldest kept entry was not cut mid-burst.
  EXPECT_EQ(text.substr(text.size() - 3), "x\r\n");
  // Average entry size: if one more such entry would still fit, more was trimmed than the limit
  // required.
  const size_t perEntry = text.size() / display.EntryCount();
  EXPECT_GT(display.TextLength() + perEntry, static_cast<size_t>(kMaxDisplayChars));
}

TEST(ToolDisplay, CountersRestartAndClear) {
  ToolDisplay display;
  // The entry counter starts at INT_MAX, so the next received entry shows Count=2147483647 and the
  // counter then goes to 0 instead of overflowing.
  display.SetCounters(kExchangeCounterRestart, INT_MAX);
  display.AddExchange("old", kOk, 2, false, false);
  display.AddReceived(kOk, 2, false, false);
  EXPECT_EQ(display.ExchangeCounter(), 1);  // restarted at 0, then counted the new exchange
  EXPECT_EQ(display.EntryCounter(), 0);
  EXPECT_NE(display.Text().find("Count=2147483647"), std::string::npos);
  display.Clear();
  EXPECT_EQ(display.Text(), "");
  EXPECT_EQ(display.ExchangeCounter(), 0);
}

class ReceiveLogTest : public ::testing::Test {
 protected:
  std::string path_ = platform::PrivateTempDir() + "/received.txt";
  void TearDown() override { std::filesystem::remove(path_); }
  std::string Contents() {
    std::vector<uint8_t> bytes;
    // "<missing>" keeps an absent or unreadable file apart from an empty one.
    if (!platform::ReadWholeFile(path_, &bytes)) return "<missing>";
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(ReceiveLogTest, HoldsOnlyRawBurstsEachEndedByCrLf) {
  const uint8_t first[] = {'A', 0x00, 'B'};
  const uint8_t second[] = {0xFF, '\n'};
  std::string error;
  ASSERT_TRUE(AppendText(path_, "display\r\n", &error)) << error;
  ASSERT_TRUE(AppendReceivedBurst(path_, first, sizeof first, &error)) << error;
  ASSERT_TRUE(AppendReceivedBurst(path_, second, sizeof second, &error)) << error;
  // The length 18 (9 + 5 + 4) is explicit because the NUL inside would end a plain literal; each
  // burst gains CR LF, the text does not.
  EXPECT_EQ(Contents(), std::string("display\r\nA\0B\r\n\xFF\n\r\n", 18));
}

TEST_F(ReceiveLogTest, UnwritablePathReportsTheReason) {
  std::string error;
  EXPECT_FALSE(
      AppendReceivedBurst(platform::PrivateTempDir() + "/no/such/dir/log.txt", kOk, 2, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tools
