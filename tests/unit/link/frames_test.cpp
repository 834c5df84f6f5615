/*
 * Checks the frame builders byte by byte and the 2000-byte limit of FramedWrite. A frame is 0x7E,
 * a big-endian length, the body and a check byte equal to 0xFF XORed with both length bytes and
 * every body byte. A query body is '3' followed by the text, while a framed set body is the key
 * followed by the value.
 */
#include <gtest/gtest.h>

#include <string>

#include "link/command_transport.h"
#include "link/frames.h"
#include "support/fake_link.h"

using testsupport::Bytes;
using testsupport::FakeLink;

using devlink::BuildFramedSet;
using devlink::BuildQueryFrame;

TEST(Frames, QueryFramesAreByteExact) {
  // Expected bytes worked out by hand: 0xFF ^ LEN_HI ^ LEN_LO ^ '3' ^ text.
  EXPECT_EQ(BuildQueryFrame("D000"),
            Bytes({0x7E, 0x00, 0x00, 0x05, 0x33, 0x44, 0x30, 0x30, 0x30, 0xBD}));
  // "G": the body is '3' 'G', so LEN is 2, and 0xFF ^ 0x02 = 0xFD, ^ 0x33 = 0xCE, ^ 0x47 = 0x89.
  EXPECT_EQ(BuildQueryFrame("G"), Bytes({0x7E, 0x00, 0x00, 0x02, 0x33, 0x47, 0x89}));
}

TEST(Frames, QuerySubstitutionsPutDigitsIntoTheText) {
  // Positions count within the body including the leading '3', so indices 2 and 3 replace the two
  // '0's. Index 9 lies past the body and changes nothing, since the frame stays 9 bytes.
  auto frame = BuildQueryFrame("A00", {{2, '1'}, {3, '7'}, {9, 'x'}});
  ASSERT_EQ(frame.size(), 9u);
  EXPECT_EQ(std::string(frame.begin() + 4, frame.begin() + 8), "3A17");
  // The check byte is computed after substitution, so it matches a frame built from "A17"
  // directly.
  EXPECT_EQ(frame.back(), BuildQueryFrame("A17").back());
}

TEST(Frames, WriteQueryFrameRefusesTooLittleRoom) {
  uint8_t area[16] = {};
  // "G" needs 7 bytes (4 header, '3', 'G', check byte), so 6 bytes of room is refused with 0.
  EXPECT_EQ(devlink::WriteQueryFrame(area, 6, "G"), 0u);
  EXPECT_EQ(area[0], 0);  // nothing written
  EXPECT_EQ(devlink::WriteQueryFrame(area, 7, "G"), 7u);
}

// A set has no '3' prefix: 4 + 20 = 24 body bytes, and 4 + 24 + 1 = 29.
TEST(Frames, FramedSetOfTwentyCharactersIsTwentyNineBytes) {
  auto frame = BuildFramedSet("ESN=", "ABCDEFGHIJ0123456789");
  ASSERT_EQ(frame.size(), 29u);
  EXPECT_EQ(frame[0], 0x7E);
  EXPECT_EQ(frame[1], 0x00);
  EXPECT_EQ(frame[2], 0x00);
  EXPECT_EQ(frame[3], 24);
  EXPECT_EQ(std::string(frame.begin() + 4, frame.begin() + 28), "ESN=ABCDEFGHIJ0123456789");
  EXPECT_EQ(frame[28], 0x88);
  // The bare unlock token is a framed set without a value.
  EXPECT_EQ(BuildFramedSet("~ZqMfgU~").size(), 13u);
}

TEST(Frames, LengthOf256AndMoreIsBigEndian) {
  // 255 characters plus '3' is 256, which is 0x0100, and the frame is 4 + 256 + 1 = 261 bytes.
  const std::string text(255, 'A');  // LEN = 256 with the leading '3'
  auto query = BuildQueryFrame(text);
  ASSERT_EQ(query.size(), 261u);
  EXPECT_EQ(query[2], 0x01);
  EXPECT_EQ(query[3], 0x00);

  // 4 + 300 = 304 is 0x0130, and the frame is 309 bytes.
  auto set = BuildFramedSet("S/N=", std::string(300, 'B'));
  ASSERT_EQ(set.size(), 309u);
  EXPECT_EQ(set[2], 0x01);
  EXPECT_EQ(set[3], 0x30);  // 304
}

TEST(Frames, FramedWriteSends2000BytesAndRefuses2001) {
  FakeLink link;
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  std::vector<uint8_t> payload(2001, 0x41);

  devlink::FramedRequest request;
  request.payload = payload.data();
  request.capacity = 2001;
  request.length = 2001;
  // The 2001-byte request is refused: the call returns 0, sent stays false and nothing reaches the
  // link.
  EXPECT_EQ(transport.FramedWrite(request, 0), 0);
  EXPECT_FALSE(request.sent);
  EXPECT_TRUE(link.Writes().empty());

  request.length = 2000;
  EXPECT_EQ(transport.FramedWrite(request, 0), 2000);
  EXPECT_TRUE(request.sent);
  ASSERT_EQ(link.Writes().size(), 1u);
  const auto frame = link.Writes()[0];
  // 4 + 2000 + 1 = 2005 bytes, with length 2000 = 0x07D0 in bytes 2 and 3.
  ASSERT_EQ(frame.size(), 2005u);
  EXPECT_EQ(frame[2], 0x07);
  EXPECT_EQ(frame[3], 0xD0);
  EXPECT_EQ(frame.back(), 0xFF ^ 0x07 ^ 0xD0);  // 2000 equal bytes cancel out
}
