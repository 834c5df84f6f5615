/*
 * Runs CommandConsole over a CCommandTransport attached to a FakeLink. The link's write hook feeds
 * answer_ back as the device's reply. The tests set the console's flags, send text and inspect the
 * exact bytes written, the outcome, the status lines and the display. Clearing answer_ models a
 * silent device, and closing the link models a lost connection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/command_transport.h"
#include "support/fake_link.h"
#include "tools/command_console.h"

namespace tools {
namespace {

using Bytes = std::vector<uint8_t>;

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    transport_.SetLink(&link_);
    // Every write is answered at once with the current answer_, so a Send gets a reply unless a
    // test empties answer_.
    link_.OnWrite([this](testsupport::FakeLink& link, const Bytes&) { link.FeedText(answer_); });
  }
  testsupport::FakeLink link_;
  devlink::CCommandTransport transport_;
  // Members are built in declaration order, so transport_ exists before console_ is built from it.
  CommandConsole console_{transport_};
  std::string answer_ = "OK\r\n";
};

TEST_F(ConsoleTest, SendsTheBytesEachModeAsks) {
  struct {
    const char* text;
    bool hex;
    bool pack;
    Bytes wire;
  } cases[] = {
      {"!\\1bZ", false, false, {0x1B, 0x5A}},
      {"1 2 AB", true, false, {0x01, 0x02, 0xAB}},
      // Framed: 7E, type 0, LEN 00 02, payload, 0xFF ^ 0x00 ^ 0x02 ^ 'A' ^ 'B'.
      {"AB", false, true, {0x7E, 0x00, 0x00, 0x02, 'A', 'B', 0xFF ^ 0x02 ^ 'A' ^ 'B'}},
  };
  // AllWritten accumulates across cases and the flags persist, so before marks where the current
  // case's bytes begin.
  size_t before = 0;
  for (const auto& c : cases) {
    console_.Flags().sendHex = c.hex;
    console_.Flags().packIt = c.pack;
    EXPECT_EQ(console_.Send(c.text), SendOutcome::kAnswered) << c.text;
    const Bytes written = link_.AllWritten();
    EXPECT_EQ(Bytes(written.begin() + before, written.end()), c.wire) << c.text;
    before = written.size();
  }
}

// Refused hex writes nothing and adds no display entry, but the text still enters the history and
// a status line is reported.
TEST_F(ConsoleTest, BadHexSendsNothingButIsRemembered) {
  console_.Flags().sendHex = true;
  std::vector<std::string> status;
  EXPECT_EQ(console_.Send("12 G3", &status), SendOutcome::kRefused);
  EXPECT_TRUE(link_.AllWritten().empty());
  EXPECT_EQ(console_.Display().EntryCount(), 0u);
  EXPECT_EQ(console_.History().Entries().front(), "12 G3");
  EXPECT_FALSE(status.empty());
}

TEST_F(ConsoleTest, AnswerShownAsTextOrHexNewestFirst) {
  std::vector<std::string> status;
  console_.Send("?", &status);
  EXPECT_EQ(status, (std::vector<std::string>{"Submitting user's command... ",
                                              "Captured feedback message."}));
  console_.Flags().showHex = true;
  console_.Send("?");
  const std::string text = console_.Display().Text();
  // The newest exchange is shown above older ones. In text mode, the CR LF of "OK\r\n" is shown as
  // two spaces.
  EXPECT_EQ(text,
            "============ Command-Answer   Count=1 ============\r\n>>?\r\n<<4f 4b 0d 0a \r\n"
            "============ Command-Answer   Count=0 ============\r\n>>?\r\n<<OK  \r\n");
}

// An empty answer gives kNoAnswer and shows "null.". With the link closed, Send reports
// kNotConnected and writes no byte.
TEST_F(ConsoleTest, SilenceShowsNullAndClosedLinkSendsNothing) {
  answer_.clear();
  std::vector<std::string> status;
  EXPECT_EQ(console_.Send("x", &status), SendOutcome::kNoAnswer);
  EXPECT_EQ(status.back(), "No feedback message.");
  EXPECT_NE(console_.Display().Text().find("<<null.\r\n"), std::string::npos);

  link_.SetOpen(false);
  const size_t written = link_.AllWritten().size();
  EXPECT_EQ(console_.Send("y"), SendOutcome::kNotConnected);
  EXPECT_EQ(link_.AllWritten().size(), written);
}

// In framed mode, a 2001-byte payload is refused before anything is written, while 2000 bytes go
// out and are answered.
TEST_F(ConsoleTest, FramedCommandOver2000BytesIsRefusedNotReportedAsSilence) {
  console_.Flags().packIt = true;
  EXPECT_EQ(console_.Send(std::string(2001, 'A')), SendOutcome::kRefused);
  EXPECT_TRUE(link_.AllWritten().empty());
  EXPECT_EQ(console_.Send(std::string(2000, 'A')), SendOutcome::kAnswered);
}

}  // namespace
}  // namespace tools
