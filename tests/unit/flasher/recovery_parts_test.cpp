// The pieces of a recoverable upgrade that need no device: the upgrade record, the rate and time
// left, and which reported engine counts as the one flashed.
#include <gtest/gtest.h>

#include <filesystem>

#include "flasher/transfer_rate.h"
#include "flasher/upgrade_record.h"
#include "flasher/verify.h"
#include "support/kit_builder.h"

using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace flasher {
namespace {

TEST(UpgradeRecord, RoundTripsBesideTheSettingsAndClears) {
  TempFolder dir;
  const std::string settings = (dir.Path() / "vKitUpgrade_cfg.ini").string();
  EXPECT_EQ(UpgradeRecordPath(settings, 3), (dir.Path() / "UpgradeRecord-COM3.ini").string());
  EXPECT_EQ(UpgradeRecordPath(settings, 0), (dir.Path() / "UpgradeRecord-USB.ini").string());

  const std::string path = UpgradeRecordPath(settings, 4);
  UpgradeRecord missing;
  EXPECT_FALSE(LoadUpgradeRecord(path, &missing));

  UpgradeRecord r;
  r.port = 4;
  r.engine = "TK3705(Tarn)";
  r.product = "GA455X(Tarn)";
  // A long path with a backslash and bytes above 126 goes through the "hex:" form.
  r.firmwarePath = "/home/ops/firmware \\ Tarn/" + std::string(150, 'x') + "/\xE5\x9B\xBA.bin";
  r.protocol = "bulk";
  r.part = 1;
  r.parts = 2;
  r.partType = "appl";
  r.bytesSent = 123456;
  ASSERT_TRUE(SaveUpgradeRecord(path, r));
  UpgradeRecord back;
  ASSERT_TRUE(LoadUpgradeRecord(path, &back));
  EXPECT_EQ(back.port, r.port);
  EXPECT_EQ(back.engine, r.engine);
  EXPECT_EQ(back.product, r.product);
  EXPECT_EQ(back.firmwarePath, r.firmwarePath);
  EXPECT_EQ(back.protocol, r.protocol);
  EXPECT_EQ(back.part, 1);
  EXPECT_EQ(back.parts, 2);
  EXPECT_EQ(back.partType, "appl");
  EXPECT_EQ(back.bytesSent, 123456);

  ClearUpgradeRecord(path);
  EXPECT_FALSE(std::filesystem::exists(path));
  // A record without an engine is no help for continuing: treated as none.
  WriteBytes(path, {'[', 'U', 'P', 'G', 'R', 'A', 'D', 'E', ']', '\r', '\n'});
  EXPECT_FALSE(LoadUpgradeRecord(path, &back));
}

TEST(TransferRate, RateAndTimeLeftFromAcknowledgedBytes) {
  TransferRate rate;
  rate.Update(0, 0, 11520, 1000);
  EXPECT_EQ(rate.BytesPerSecond(), 0);
  rate.Update(0, 1024, 11520, 1100);  // the first acknowledged frame starts the clock
  rate.Update(0, 2048, 11520, 1300);  // too short a span to say
  EXPECT_EQ(rate.BytesPerSecond(), 0);
  EXPECT_EQ(rate.SecondsLeft(), -1);
  rate.Update(0, 6144, 11520, 2100);  // 5120 bytes in one second
  EXPECT_EQ(rate.BytesPerSecond(), 5120);
  EXPECT_EQ(rate.SecondsLeft(), 2);  // 5376 bytes left, rounded up
  EXPECT_EQ(RateText(rate.BytesPerSecond(), rate.SecondsLeft()), "5120 B/s, 2 s left");

  rate.Update(1, 0, 4000, 2200);  // the next part measures afresh
  EXPECT_EQ(rate.BytesPerSecond(), 0);
  EXPECT_EQ(RateText(0, -1), "");
  EXPECT_EQ(RateText(900, -1), "900 B/s");
}

TEST(Verification, SameEngineComparesTheSixCharacterName) {
  EXPECT_TRUE(SameEngine("TK5182", "TK5182"));
  EXPECT_TRUE(SameEngine("TK3705(Tarn)", "TK3705"));
  EXPECT_FALSE(SameEngine("TK7250", "TK5182"));
  EXPECT_FALSE(SameEngine("", "TK5182"));
  EXPECT_FALSE(SameEngine("TK5182", ""));
}

}  // namespace
}  // namespace flasher
