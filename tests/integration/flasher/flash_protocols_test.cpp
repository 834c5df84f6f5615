// Whole flashes against scanner-sim: every protocol and engine family, the received image equal
// to the part byte for byte.
#include <thread>

#include "flasher/kit_ov3_ugd.h"
#include "integration/flasher/flasher_fixture.h"

namespace flasher {
namespace {

// Pattern image of size bytes, seeded by seed, whose first four bytes hold firstWord least
// significant byte first.
std::vector<uint8_t> Image(uint32_t firstWord, size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes = PatternBytes(size, seed);
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(firstWord >> (8 * i));
  return bytes;
}

TEST_F(FlasherSimTest, LoaderUpgradeWithEitherRamLoader) {
  struct Case {
    const char* engine;
    uint32_t word;
    const std::vector<uint8_t>* loader;
  };
  // Each engine is paired with the fixture's synthetic RAM loader it should receive, the one
  // written to RomSST16.bin or to 7312SST-D.bin.
  const Case cases[] = {{"TK3914", 0xEA000041, &romLoader_}, {"TK4468", 0xEA000029, &sstLoader_}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    sim_.Stop();
    // StartEngine clears the output folder, so each case's loader and part are again numbered 1.
    ASSERT_TRUE(StartEngine(c.engine));
    // 3001 bytes in 254-byte frames needs ceil(3001/254) = 12 frames (0x000C). That leaves 3048 −
    // 3001 = 47 padding bytes, which ExpectImage requires to be 0xFF.
    const auto image = Image(c.word, 3001, 7);
    FlashJob job;
    FlashRequest request = Request(c.engine, WriteFile("image.bin", image));
    request.deviceIdentified = true;  // the device runs its application: upgrade mode first
    ASSERT_EQ(job.Prepare(request), FirmwareCheck::Ok);
    ASSERT_EQ(job.Run(), kUpgradeOk) << Log();
    const int n = 1;
    EXPECT_EQ(Received("loader", n), *c.loader);
    ExpectImage(Received("part", n), image);
    EXPECT_NE(ReceivedInfo(n).find("FrameSize=254"), std::string::npos);
    EXPECT_NE(
        Log().find("Big Frame.....OK!\r\nSetting Address = 1 ....OK!\r\nSetting Frames = 0x000C"),
        std::string::npos)
        << Log();
    EXPECT_EQ(job.State(), kStateFinished);
  }
}

TEST_F(FlasherSimTest, LoaderKitFlashesBootFirstWithAddressZero) {
  ASSERT_TRUE(StartEngine("TK7250", {"--boot-start", "boot"}));
  // The kit lists kern before boot, yet the device must receive boot first at address 0 and kern
  // second at address 1.
  const auto kern = Image(0xEA000029, 700, 1), boot = Image(0xEA000016, 300, 2);
  FlashJob job;
  ASSERT_EQ(
      job.Prepare(Request(
          "TK7250", WriteFile("kit.bin", BuildKit({{"kern", kern}, {"boot", boot}}, "TK7250")))),
      FirmwareCheck::Ok);
  ASSERT_EQ(job.Run(), kUpgradeOk) << Log();
  ExpectImage(Received("part", 1), boot);
  EXPECT_NE(ReceivedInfo(1).find("Address=0\n"), std::string::npos);
  ExpectImage(Received("part", 2), kern);
  EXPECT_NE(ReceivedInfo(2).find("Address=1\n"), std::string::npos);
  // Cleanup must remove the folder that Prepare unpacked the kit into.
  job.Cleanup();
  EXPECT_FALSE(std::filesystem::exists(tmp_ / "vKit"));
}

TEST_F(FlasherSimTest, PacketUpgradeForEachBootType) {
  struct Case {
    const char* engine;
    const char* bootType;
    uint32_t word;
    bool kernel;
    const char* expectInfo;
  };
  const Case cases[] = {
      // Boot type 1 takes the address from the part type and sends no file type.
      {"TK9347", "1", 0x45584555, false,
       "FileType=\nAddress=537722880\nFrameSize=1024\nBootType=1"},
      // Boot type 2 keeps the file type.
      {"TK4851", "2", 0xFF800060, true,
       "FileType=kern\nAddress=536936448\nFrameSize=1024\nBootType=2"},
      // Tarn-III on a real serial port: 1024-byte frames.
      {"TK5182", "20", 0x45584555, false, "FileType=appl\nAddress=1\nFrameSize=1024\nBootType=20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    sim_.Stop();
    ASSERT_TRUE(StartEngine(c.engine, {"--boot-type", c.bootType}));
    const auto image = Image(c.word, 2500, 3);
    FlashRequest request = Request(c.engine, WriteFile("image.bin", image));
    request.kernel = c.kernel;
    request.deviceIdentified = true;
    FlashJob job;
    // Only an engine mismatch is ruled out here; any other check result still lets Run go ahead.
    ASSERT_NE(job.Prepare(request), FirmwareCheck::EngineMismatch);
    ASSERT_EQ(job.Run(), kUpgradeOk) << Log();
    const int n = 1;
    // A packet upgrade receives the image exactly, so this compares for equality and not with
    // ExpectImage.
    EXPECT_EQ(Received("part", n), image);
    EXPECT_NE(ReceivedInfo(n).find(c.expectInfo), std::string::npos) << ReceivedInfo(n);
    // The last frame's tail is 0xFF, whatever the buffer held before.
    EXPECT_NE(ReceivedInfo(n).find("Tail=FF"), std::string::npos);
  }
}

// Drives the packet upgrader directly, part by part, instead of through FlashJob.
TEST_F(FlasherSimTest, TwoPartKitGivesNextPartThenSuccess) {
  ASSERT_TRUE(StartEngine("TK5182", {"--boot-start", "boot"}));
  const auto boot = Image(0xEA000019, 1500, 4), appl = Image(0x45584555, 4100, 5);
  const std::string file = WriteFile("kit.bin", BuildKit({{"appl", appl}, {"boot", boot}}));
  KitTrailer trailer;
  const std::string unpack = (tmp_ / "vKit").string();
  // Unpacks the kit into tmp_/vKit, where UnpackedPartPath then finds each part by its type.
  ASSERT_EQ(ParseKit(file, &trailer, unpack), kKitValid);

  CvKitOV3Ugd upgrade(LogPath());
  upgrade.SetPort(kPort);
  upgrade.SetFrameSize(1024);
  upgrade.SetPartPath(UnpackedPartPath(unpack, "boot"));
  upgrade.SetPartType("boot");
  upgrade.SetExitAfter(true);
  upgrade.SetLastPart(false);
  // With exit-after set and last-part cleared, the first part ends in kUpgradeNextPart. The same
  // object is reused for the second part once its state is finished.
  EXPECT_EQ(upgrade.RunPacketUpgrade(), kUpgradeNextPart);
  EXPECT_EQ(upgrade.State(), kStateFinished);
  upgrade.SetPartPath(UnpackedPartPath(unpack, "appl"));
  upgrade.SetPartType("appl");
  upgrade.SetExitAfter(false);
  upgrade.SetLastPart(true);
  // Only the call marked as the last part may report overall success.
  EXPECT_EQ(upgrade.RunPacketUpgrade(), kUpgradeOk) << Log();

  EXPECT_EQ(Received("part", 1), boot);
  EXPECT_EQ(Received("part", 2), appl);
  const std::string log = Log();
  EXPECT_NE(
      log.find("==== Upgrade Current Block SUCCESS! ====\r\n\r\n>>>>>Will Download Next Block! "
               "Waiting ......\r\n"),
      std::string::npos);
  EXPECT_NE(log.find("\r\n=== DOWNLOAD FINISHED(SUCCESSFUL)! ===\r\n\n===== End: "),
            std::string::npos);
}

TEST_F(FlasherSimTest, BulkUpgradeOverThePipe) {
  ASSERT_TRUE(StartEngineOnPipe("TK3705"));
  // 4000-byte frames: the last one carries only what is left.
  const auto image = Image(0x00088B1F, 4000 * 3 + 1000, 6);
  FlashJob job;
  // Port 0 together with the pipe simulator selects the USB path.
  ASSERT_EQ(job.Prepare(Request("TK3705", WriteFile("image.bin", image), 0)), FirmwareCheck::Ok);
  ASSERT_EQ(job.Run(), kUpgradeOk) << Log();
  EXPECT_EQ(Received("part", 1), image);
  EXPECT_NE(ReceivedInfo(1).find("FrameSize=4000\nFrames=4"), std::string::npos);
  EXPECT_NE(
      Log().find("Total Size = 13000Bytes! \t\t \r\nDataType: 0! \t\t \r\nFrame Size = 4008!"),
      std::string::npos);
}

TEST_F(FlasherSimTest, BulkToSerialUsesTheBulkProtocolOnTheSerialPort) {
  ASSERT_TRUE(StartEngine("TK3705(Tarn)"));
  const auto image = Image(0x00088B1F, 3992, 8);  // 3992 + 8 = 4000: a multiple of 32, padded
  FlashRequest request = Request("TK3705(Tarn)", WriteFile("image.bin", image));
  request.bulkToSerial = true;
  FlashJob job;
  ASSERT_EQ(job.Prepare(request), FirmwareCheck::Ok);
  ASSERT_EQ(job.Run(), kUpgradeOk) << Log();
  EXPECT_EQ(Received("part", 1), image);
}

TEST_F(FlasherSimTest, PacketUpgradeOverThePipeUsesLargeFrames) {
  ASSERT_TRUE(StartEngineOnPipe("TK5182", {"--boot-start", "boot"}));
  const auto image = Image(0x45584555, 20000, 9);
  FlashJob job;
  ASSERT_EQ(job.Prepare(Request("TK5182", WriteFile("image.bin", image), 0)), FirmwareCheck::Ok);
  ASSERT_EQ(job.Run(), kUpgradeOk) << Log();
  EXPECT_EQ(Received("part", 1), image);
  // The pipe uses much larger frames than the serial port, and the log must show no baud-rate
  // change.
  EXPECT_NE(ReceivedInfo(1).find("FrameSize=8101"), std::string::npos);
  EXPECT_EQ(Log().find("Change COM"), std::string::npos);  // no baud change on the pipe
}

}  // namespace
}  // namespace flasher
