/*
 * Tests the answer-frame reader and its neighbors against a FakeLink whose bytes and timing the
 * test controls. An answer is 0x02, a type byte 0, a big-endian length, the body and one checksum
 * byte that is not verified. On success the whole frame is left in an AnswerArea with frameLength
 * set to length + 5; every failure leaves frameLength 0. The tests also pin which header and body
 * sizes are rejected, how long the body read may wait, and that Probe, SendFramedSet and
 * DrainReceiver handle stale input, ACK/NAK and a device that never stops sending.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "link/answer_frame.h"
#include "platform/clock.h"
#include "support/fake_link.h"

using testsupport::Bytes;
using testsupport::FakeLink;

namespace {

class AnswerFrame : public ::testing::Test {
 protected:
  // Each test starts with the transport reading and writing link_. One test points it at a local
  // link instead.
  void SetUp() override { transport_.SetLink(&link_); }
  FakeLink link_;
  devlink::CCommandTransport transport_;
  devlink::AnswerArea area_;
};

// Builds an answer of len + 5 bytes, e.g. Answer(3) is 02 00 00 03 'x' 'x' 'x' 5A.
std::vector<uint8_t> Answer(int len, uint8_t fill = 'x') {
  std::vector<uint8_t> frame = {0x02, 0x00, static_cast<uint8_t>(len >> 8),
                                static_cast<uint8_t>(len & 0xFF)};
  frame.insert(frame.end(), static_cast<size_t>(len), fill);
  frame.push_back(0x5A);  // checksum: not verified
  return frame;
}

}  // namespace

TEST_F(AnswerFrame, AcceptsAFrameAndLeavesItInTheArea) {
  link_.Feed(Answer(3));
  ASSERT_EQ(devlink::ReceiveAnswerFrame(transport_, area_, 0), devlink::AnswerResult::kOk);
  // 4 header bytes + 3 body bytes + 1 checksum byte = 8.
  EXPECT_EQ(area_.frameLength, 8);
  EXPECT_EQ(area_.payloadLength(), 3);
  EXPECT_EQ(area_.payload()[0], 'x');
  EXPECT_EQ(area_.bytes[7], 0x5A);
}

// A body of 512 is the largest accepted: 4 + 512 + 1 = 517 bytes, ending at index 516.
TEST_F(AnswerFrame, TheLargestAcceptedAnswerFitsTheArea) {
  link_.Feed(Answer(512, 0xEE));
  ASSERT_EQ(devlink::ReceiveAnswerFrame(transport_, area_, 0), devlink::AnswerResult::kOk);
  EXPECT_EQ(area_.frameLength, 517);
  EXPECT_EQ(area_.bytes[516], 0x5A);
}

TEST_F(AnswerFrame, RejectsBadHeaderTooLongAndShortAnswers) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    devlink::AnswerResult result;
    size_t leftUnread;
  };
  // Drops two of the 15 bytes, so only 9 of the 10 declared body bytes and no checksum arrive. All
  // of them get read, so none are left unread.
  auto shortBody = Answer(10);
  shortBody.resize(shortBody.size() - 2);
  // A body of 513 is refused right after the header. Of its 518 bytes, 514 stay unread.
  auto tooLong = Answer(513);
  const Case cases[] = {
      {"nothing", {}, devlink::AnswerResult::kNoAnswer, 0},
      {"three bytes", {0x02, 0x00, 0x00}, devlink::AnswerResult::kNoAnswer, 0},
      {"request start", {0x7E, 0x00, 0x00, 0x01, 'a', 0}, devlink::AnswerResult::kBadHeader, 2},
      {"type not 0", {0x02, 0x01, 0x00, 0x01, 'a', 0}, devlink::AnswerResult::kBadHeader, 2},
      {"LEN 513: body not read", tooLong, devlink::AnswerResult::kTooLong, 514},
      {"short body", shortBody, devlink::AnswerResult::kShortBody, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what an earlier case left unread, so Pending counts only this case's bytes.
    link_.FlushInput();
    // Preset to a nonzero value so the check below shows each failure resets frameLength.
    area_.frameLength = 99;
    link_.Feed(c.bytes);
    EXPECT_EQ(devlink::ReceiveAnswerFrame(transport_, area_, 0), c.result);
    EXPECT_EQ(area_.frameLength, 0);
    EXPECT_EQ(link_.Pending(), c.leftUnread);
  }
}

TEST_F(AnswerFrame, BodyWaitIs500BelowLen31And1000From31) {
  for (int len : {30, 31}) {
    SCOPED_TRACE(len);
    auto frame = Answer(len);
    frame.pop_back();  // the checksum never comes: the body read waits its full time
    // A fresh link per length keeps Waits() limited to this run.
    FakeLink link;
    transport_.SetLink(&link);
    link.Feed(frame);
    EXPECT_EQ(devlink::ReceiveAnswerFrame(transport_, area_, 0), devlink::AnswerResult::kShortBody);
    ASSERT_FALSE(link.Waits().empty());
    // The range allows the wait to fall somewhat short of 500 or 1000 but never exceed it.
    const int firstWait = link.Waits().front();
    if (len == 30) {
      EXPECT_GT(firstWait, 400);
      EXPECT_LE(firstWait, 500);
    } else {
      EXPECT_GT(firstWait, 900);
      EXPECT_LE(firstWait, 1000);
    }
  }
}

TEST_F(AnswerFrame, ProbeDrainsAndWantsBang) {
  // The stale bytes come first. Probe returns true only for the '!' answer, which it can see only
  // if it discarded the stale bytes before reading.
  for (uint8_t answer : {uint8_t{'!'}, uint8_t{'x'}}) {
    link_.Feed(Bytes({'s', 't', 'a', 'l', 'e'}));
    link_.OnWrite([&](FakeLink& l, const std::vector<uint8_t>&) { l.Feed({answer}); });
    EXPECT_EQ(devlink::Probe(transport_, 0), answer == '!');
    EXPECT_EQ(link_.Writes().back(), Bytes({'?'}));
  }
}

TEST_F(AnswerFrame, FramedSetWantsAckAndIsLogged) {
  char path[] = "/tmp/velcon-iolog-XXXXXX";
  // mkstemp creates a unique file. It is closed at once because IOLog opens it by path.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  devlink::IOLog log(path);
  link_.OnWrite([](FakeLink& l, const std::vector<uint8_t>&) { l.Feed(Bytes({0x06})); });
  EXPECT_TRUE(devlink::SendFramedSet(transport_, "DATE=", "20261212", 0, &log));
  EXPECT_EQ(link_.Writes().back(), devlink::BuildFramedSet("DATE=", "20261212"));

  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // 0x0D is 13: the 5 characters of "DATE=" plus 8 of the value.
  EXPECT_NE(text.str().find(">> 7e 00 00 0d 44 41 54 45 3d"), std::string::npos);
  EXPECT_NE(text.str().find("<< 06 \r\n"), std::string::npos);
  std::remove(path);

  link_.OnWrite([](FakeLink& l, const std::vector<uint8_t>&) { l.Feed(Bytes({0x15})); });
  // A NAK 0x15 makes the set fail. No IOLog is passed here.
  EXPECT_FALSE(devlink::SendFramedSet(transport_, "ESN=", "1", 0));
}

TEST_F(AnswerFrame, DrainingADeviceThatNeverStopsEndsAtTheLimit) {
  std::vector<std::vector<uint8_t>> endless(200, std::vector<uint8_t>(10, 'D'));
  link_.Schedule(endless, 20);  // 4 s of chatter, never 400 ms of quiet
  const uint64_t start = platform::MonotonicMs();
  // 200 chunks 20 ms apart would last 4 s. Finishing within 2 s shows draining stops at a limit
  // instead of waiting for a quiet gap that never comes.
  EXPECT_GT(devlink::DrainReceiver(transport_, 0, 300), 0);
  EXPECT_LT(platform::MonotonicMs() - start, 2000u);
}
