/*
 * Drives the command transport over a scripted fake link: inactivity-timed reads, drain, the
 * one-byte handshake, the framed probe, raw and framed transactions and the image read. The fake
 * records each write and each wait, feeds bytes directly or from an OnWrite reaction, and can hang
 * up, close or cut writes short. Each call passes token 0 with no lock held. The frames checked
 * share one layout: 0x7E, a type byte, a two-byte length, the payload and a checksum.
 */
#include <gtest/gtest.h>

#include "link/command_transport.h"
#include "platform/clock.h"
#include "support/fake_link.h"

using testsupport::Bytes;
using testsupport::FakeLink;

namespace {

class Transport : public ::testing::Test {
 protected:
  void SetUp() override { transport_.SetLink(&link_); }
  FakeLink link_;
  devlink::CCommandTransport transport_;
};

}  // namespace

TEST_F(Transport, ReadExactStopsAtTheCountAndLeavesTheRest) {
  link_.Feed(Bytes({1, 2, 3, 4, 5}));
  uint8_t buffer[8] = {};
  EXPECT_EQ(transport_.ReadExact(buffer, 3, 1000, 0), 3);
  EXPECT_EQ(buffer[2], 3);
  EXPECT_EQ(link_.Pending(), 2u);
  EXPECT_TRUE(link_.Waits().empty());  // everything was there: no wait at all
  EXPECT_EQ(transport_.ReadUpTo(buffer, 2, 1000, 0), 2);
}

TEST_F(Transport, ReadsEndAfterTheInactivityTimeWhichRestartsWithEachByte) {
  for (bool upTo : {false, true}) {
    SCOPED_TRACE(upTo ? "ReadUpTo" : "ReadExact");
    link_.Schedule({{1}, {2}, {3}}, 60);
    uint8_t buffer[8] = {};
    const uint64_t start = platform::MonotonicMs();
    const int got =
        upTo ? transport_.ReadUpTo(buffer, 8, 150, 0) : transport_.ReadExact(buffer, 8, 150, 0);
    const uint64_t elapsed = platform::MonotonicMs() - start;
    // Both reads return the three bytes that came, although eight were asked for.
    EXPECT_EQ(got, 3);
    // Three gaps of 60 ms, each shorter than the 150 ms inactivity, then 150 ms of silence.
    EXPECT_GE(elapsed, 330u);
    // Each wait asked the channel for no more than the time left.
    for (int wait : link_.Waits()) EXPECT_LE(wait, 150);
  }
}

TEST_F(Transport, HangUpEndsAReadAtOnceWithWhatCame) {
  link_.Feed(Bytes({9}));
  link_.HangUp();
  uint8_t buffer[4] = {};
  const uint64_t start = platform::MonotonicMs();
  // The fed byte comes back right after the hang-up instead of after waiting out the 5000 ms.
  EXPECT_EQ(transport_.ReadExact(buffer, 4, 5000, 0), 1);
  EXPECT_LT(platform::MonotonicMs() - start, 4000u);
}

TEST_F(Transport, ClosedLinkGivesZeroEverywhere) {
  link_.SetOpen(false);
  uint8_t buffer[4] = {'?'};
  EXPECT_FALSE(transport_.IsLinkOpen());
  EXPECT_EQ(transport_.WriteBytes(buffer, 1, 0), 0);
  EXPECT_EQ(transport_.ReadExact(buffer, 1, 10, 0), 0);
  EXPECT_EQ(transport_.Handshake(0), 0);
  EXPECT_TRUE(link_.Writes().empty());
}

TEST_F(Transport, DrainDiscardsPendingInputWithoutWaiting) {
  link_.Feed(std::vector<uint8_t>(3000, 0x55));
  // Drain returns the number of bytes it discarded.
  EXPECT_EQ(transport_.Drain(0), 3000);
  EXPECT_EQ(link_.Pending(), 0u);
  EXPECT_TRUE(link_.Waits().empty());
}

TEST_F(Transport, HandshakeNeedsExactlyTheAnswerByte) {
  struct Case {
    const char* name;
    std::vector<uint8_t> answer;
    int expected;
  };
  const Case cases[] = {{"bang", {'!'}, 1}, {"other byte", {'?'}, 0}, {"silence", {}, 0}};
  transport_.SetTimeout(100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    link_.Feed(Bytes({'x', 'y'}));  // stale output of the device, drained first
    link_.OnWrite([&](FakeLink& l, const std::vector<uint8_t>& w) {
      if (w == Bytes({'?'})) l.Feed(c.answer);
    });
    // Only '!' counts: another byte, or no answer within the 100 ms timeout, gives 0, and the
    // probe byte is written in every case.
    EXPECT_EQ(transport_.Handshake(0), c.expected);
    EXPECT_EQ(link_.Writes().back(), Bytes({'?'}));
  }
}

TEST_F(Transport, FramedProbeSendsTypeOneFrameAndWantsAck) {
  for (uint8_t answer : {uint8_t{0x06}, uint8_t{0x15}}) {
    link_.OnWrite([&](FakeLink& l, const std::vector<uint8_t>&) { l.Feed({answer}); });
    // ACK 0x06 gives 3 and NAK 0x15 gives 0.
    EXPECT_EQ(transport_.FramedProbe(0), answer == 0x06 ? 3 : 0);
  }
  // The checksum 0xF6 is 0xFF XORed with the length bytes and the eight payload bytes; the type
  // byte is left out, as in the frames checked further down.
  EXPECT_EQ(link_.Writes().back(),
            Bytes({0x7E, 0x01, 0x00, 0x08, '1', '0', '0', '0', 0, 0, 0, 0, 0xF6}));
}

TEST_F(Transport, RawTransactionWritesThenReadsTheAnswerIntoTheSameBuffer) {
  link_.OnWrite([](FakeLink& l, const std::vector<uint8_t>&) { l.Feed(Bytes({0x06, 'o', 'k'})); });
  uint8_t buffer[8] = {'Q', 'X', 'T'};
  devlink::RawRequest raw{buffer, sizeof buffer, 3};
  // The three answer bytes overwrite the request in the same buffer, and length becomes the
  // answer's size.
  EXPECT_EQ(transport_.RawTransaction(raw, 0), 3);
  EXPECT_EQ(raw.length, 3);
  EXPECT_EQ(buffer[0], 0x06);
  EXPECT_EQ(link_.Writes().back(), Bytes({'Q', 'X', 'T'}));

  link_.SetShortWrite(true);
  raw.length = 3;
  EXPECT_EQ(transport_.RawTransaction(raw, 0), 0);
  // A short write fails the call, and the lock taken for it is released.
  EXPECT_FALSE(transport_.IsLocked());

  // A length beyond the buffer is refused rather than read past its end.
  link_.SetShortWrite(false);
  const size_t writes = link_.Writes().size();
  raw.length = 9;
  EXPECT_EQ(transport_.RawTransaction(raw, 0), 0);
  EXPECT_EQ(link_.Writes().size(), writes);
}

TEST_F(Transport, FramedTransactionFramesThePayloadAndCollectsTheAnswer) {
  link_.OnWrite([](FakeLink& l, const std::vector<uint8_t>&) {
    l.Feed(Bytes({0x02, 0x00, 0x00, 0x02, 'G', '1', 0x00}));
  });
  uint8_t buffer[32] = {'3', 'G'};
  devlink::FramedRequest request;
  request.payload = buffer;
  request.capacity = sizeof buffer;
  request.length = 2;
  // Both the return value and the updated length are the size of the whole answer frame, which is
  // copied over the payload buffer.
  EXPECT_EQ(transport_.FramedTransaction(request, 0), 7);
  EXPECT_TRUE(request.sent);
  EXPECT_EQ(request.length, 7);
  EXPECT_EQ(buffer[0], 0x02);
  // Here the type is 0, and 0xFF ^ 0x00 ^ 0x02 ^ '3' ^ 'G' gives 0x89.
  EXPECT_EQ(link_.Writes().back(), Bytes({0x7E, 0x00, 0x00, 0x02, 0x33, 0x47, 0x89}));
}

TEST_F(Transport, ReadImageRefusesBadSizes) {
  int w = 0, h = 10;
  EXPECT_TRUE(transport_.ReadImage(&w, &h, 0, nullptr, 0).empty());
  w = 10;
  EXPECT_TRUE(transport_.ReadImage(&w, &h, -1, nullptr, 0).empty());
  EXPECT_TRUE(transport_.ReadImage(nullptr, &h, 0, nullptr, 0).empty());
  // Sizes no sensor has (and whose product would overflow) are refused before anything is sent.
  w = 100000;
  h = 100000;
  EXPECT_TRUE(transport_.ReadImage(&w, &h, 0, nullptr, 0).empty());
  w = 640;
  h = 480;
  EXPECT_TRUE(transport_.ReadImage(&w, &h, 16, nullptr, 0).empty());
  EXPECT_TRUE(link_.Writes().empty());
}

TEST_F(Transport, ReadImageCompletePartialAndSilent) {
  transport_.SetTimeout(100);
  transport_.SetFrameType(0x20);
  std::atomic<double> progress{-1.0};

  // 640 x 480 at shift 2: 160 x 120 bytes, asked for with '5', the shift and 0x00.
  link_.OnWrite([](FakeLink& l, const std::vector<uint8_t>&) {
    l.Feed(std::vector<uint8_t>(160 * 120, 0x80));
  });
  int w = 640, h = 480;
  // Shift 2 divides each side by 4, 640 / 4 = 160 and 480 / 4 = 120, and w and h are updated to
  // the size returned.
  auto image = transport_.ReadImage(&w, &h, 2, &progress, 0);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
  ASSERT_EQ(image.size(), 160u * 120u);
  EXPECT_EQ(progress.load(), 1.0);
  // The frame type set above appears as the second byte, and the checksum again leaves it out.
  const uint8_t chk = 0xFF ^ 0x00 ^ 0x03 ^ '5' ^ 0x02 ^ 0x00;
  EXPECT_EQ(link_.Writes().back(), Bytes({0x7E, 0x20, 0x00, 0x03, '5', 0x02, 0x00, chk}));

  // Half the picture, then silence: the partial picture and progress below 1.
  link_.OnWrite(
      [](FakeLink& l, const std::vector<uint8_t>&) { l.Feed(std::vector<uint8_t>(50, 0x11)); });
  w = 10;
  h = 10;
  // Only 50 of the 100 bytes arrive before the 100 ms timeout, so the rest of the picture stays
  // zero and progress is 50 / 100 = 0.5.
  image = transport_.ReadImage(&w, &h, 0, &progress, 0);
  ASSERT_EQ(image.size(), 100u);
  EXPECT_EQ(image[49], 0x11);
  EXPECT_EQ(image[50], 0x00);
  EXPECT_DOUBLE_EQ(progress.load(), 0.5);

  // Nothing at all: no picture.
  link_.OnWrite(nullptr);
  w = 10;
  h = 10;
  // With no answer at all, the image is empty and the lock taken for the call is released.
  EXPECT_TRUE(transport_.ReadImage(&w, &h, 0, &progress, 0).empty());
  EXPECT_FALSE(transport_.IsLocked());
}
