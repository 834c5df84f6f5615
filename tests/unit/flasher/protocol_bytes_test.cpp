// The bytes Burnwell puts on the wire, checked against the values worked out by hand.
#include <gtest/gtest.h>

#include "common/crc32.h"
#include "flasher/kit_ov3_ugd.h"
#include "flasher/kit_usb_ugd.h"
#include "flasher/messages.h"

namespace flasher {
namespace {

using Bytes = std::vector<uint8_t>;

// A frame is 0x7E, two zero bytes, the text length, the text and a checksum of 0xFF xored with the
// length and every text byte: for "3G", 0xFF ^ 0x02 ^ 0x33 ^ 0x47 = 0x89. A frame is the text
// length plus 5 bytes, so 13 characters give 18.
TEST(ProtocolBytes, FramedRequests) {
  EXPECT_EQ(FramedRequest("3G"), (Bytes{0x7E, 0x00, 0x00, 0x02, 0x33, 0x47, 0x89}));
  const Bytes update = FramedRequest("~upDate~");
  ASSERT_EQ(update.size(), 13u);
  EXPECT_EQ(update[3], 8);
  uint8_t chk = 0xFF ^ 0x00 ^ 0x08;
  for (char c : std::string("~upDate~")) chk ^= static_cast<uint8_t>(c);
  EXPECT_EQ(update.back(), chk);
  EXPECT_EQ(FramedRequest("~UpgradeV1.0~").size(), 18u);
}

// Four header bytes ending in the text length, then the text, then a CRC-32 of those first 10
// bytes, high byte first.
TEST(ProtocolBytes, CommandPacketCarriesItsCrcMostSignificantFirst) {
  const Bytes p = CommandPacket(">Start");
  ASSERT_EQ(p.size(), 6u + 8u);
  EXPECT_EQ((Bytes{p.begin(), p.begin() + 4}), (Bytes{0x02, 0x05, 0x00, 0x06}));
  const uint32_t crc = common::Crc32(p.data(), 10);
  EXPECT_EQ((Bytes{p.begin() + 10, p.end()}),
            (Bytes{static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                   static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)}));
}

// Nine bytes follow the header: a zero byte, the address and the size, both low byte first (4000
// is 0x0FA0, so A0 0F 00 00); unlike command packets, the CRC is stored low byte first too.
TEST(ProtocolBytes, BulkParameterPacketIsLittleEndian) {
  const Bytes p = BulkParameterPacket(0x00012345, 4000);
  ASSERT_EQ(p.size(), 17u);
  EXPECT_EQ((Bytes{p.begin(), p.begin() + 13}),
            (Bytes{0x02, 0x02, 0x00, 0x09, 0x00, 0x45, 0x23, 0x01, 0x00, 0xA0, 0x0F, 0x00, 0x00}));
  const uint32_t crc = common::Crc32(p.data(), 13);
  EXPECT_EQ(p[13], static_cast<uint8_t>(crc));
  EXPECT_EQ(p[16], static_cast<uint8_t>(crc >> 24));
}

// A frame is 4 header bytes with the count high byte first at 2-3, then the data and a
// low-byte-first CRC over the first count + 4 bytes. When count + 8 is a multiple of 32 one pad
// byte is added, so 24, 56 and 3992 give 33, 65 and 4001 bytes.
TEST(ProtocolBytes, BulkFramesAreNeverAMultipleOf32Long) {
  for (size_t count : {1u, 24u, 56u, 1000u, 3992u, 4000u}) {
    const Bytes data(count, 0xA5);
    const Bytes f = BulkDataFrame(data.data(), count);
    const bool padded = (count + 8) % 32 == 0;
    EXPECT_EQ(f.size(), count + 8 + (padded ? 1 : 0)) << count;
    EXPECT_NE(f.size() % 32, 0u) << count;
    EXPECT_EQ(f[2] * 256 + f[3], static_cast<int>(count));
    const uint32_t crc = common::Crc32(f.data(), count + 4);
    EXPECT_EQ(f[count + 4], static_cast<uint8_t>(crc));
  }
}

TEST(Messages, EveryResultHasATwinAndNamesTheLogActuallyUsed) {
  // The second argument picks the open-failure text, so -13 gives USB with 0 and COM with 2; every
  // listed result has non-empty text in both forms.
  for (int result : {0, 1, -1, -10, -13, -200, -201, -202, -204, -300, -999}) {
    const Msg id = ResultMessage(result, 3);
    EXPECT_STRNE(MessageText(id, false), "");
    EXPECT_STRNE(MessageText(id, true), "");
  }
  EXPECT_EQ(ResultMessage(-13, 0), Msg::ResultOpenUsb);
  EXPECT_EQ(ResultMessage(-13, 2), Msg::ResultOpenCom);
  EXPECT_EQ(MessageWithLog(Msg::ResultTimeout, false, "/var/log/u.log"),
            "\r\nOver time!Check(/var/log/u.log)!\r\n----- UPGRADE BREAK -----");
  EXPECT_STREQ(MessageText(Msg::ResultAborted, true), "\r\n\r\n----- 更新被用户中断 -----");
}

}  // namespace
}  // namespace flasher
