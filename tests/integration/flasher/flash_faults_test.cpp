// Every result code reached through the simulator's faults, with its transfer-log text, and no
// hang: bounded waits end, STOP ends the unbounded ones.
#include <thread>

#include "flasher/kit_ugd.h"
#include "integration/flasher/flasher_fixture.h"

namespace flasher {
namespace {

class FlashFaultTest : public FlasherSimTest {
 protected:
  // Flashes a plain image to the engine and returns the result.
  int Flash(const std::string& engine, int port = kPort, bool identified = false) {
    const auto image = PatternBytes(3000, 1);
    std::vector<uint8_t> bytes = image;
    const uint32_t word = engine == "TK4468"   ? 0xEA000029
                          : engine == "TK3705" ? 0x00088B1F
                                               : 0x45584555;
    for (int i = 0; i < 4; ++i)
      bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(word >> (8 * i));
    FlashRequest request = Request(engine, WriteFile("image.bin", bytes), port);
    request.deviceIdentified = identified;
    FlashJob job;
    EXPECT_EQ(job.Prepare(request), FirmwareCheck::Ok);
    return job.Run();
  }
};

TEST_F(FlashFaultTest, ResultCodesAndTheirLogTexts) {
  struct Case {
    const char* engine;
    std::vector<std::string> simArgs;
    int result;
    const char* logText;
  };
  const Case cases[] = {
      {"TK4468",
       {"--boot-fault", "reject:12"},
       kUpgradeTooManyErrors,
       "\r\nOver Errors[12]!\r\n----- UPGRADE BREAK -----!\r\n"},
      {"TK5182", {"--boot-fault", "reject:12"}, kUpgradeTooManyErrors, "Over Errors[12]!"},
      {"TK4468",
       {"--boot-fault", "unexpected"},
       kUpgradeUnexpectedByte,
       "\r\nReceive unknown character:[0x58]!\r\n----- UPGRADE BREAK -----!\r\n"},
      {"TK4468",
       {"--boot-fault", "silent"},
       kUpgradeTimeout,
       "\r\nOver time!\r\n----- UPGRADE BREAK -----!\r\n"},
      {"TK5182",
       {"--boot-type", "0"},
       kUpgradeBadParameter,
       "Unknown Boot Version!\r\n\r\nparam error!\r\n----- UPGRADE BREAK -----!\r\n"},
      {"TK5182",
       {"--boot-fault", "refuse"},
       kUpgradeBadAnswer,
       " Unknown error!\r\n----- UPGRADE BREAK -----!\r\n"},
      {"TK5182", {"--boot-fault", "stay-app"}, kUpgradeBadParameter, "Fail:Select USB Protocol!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.engine) + " " + c.simArgs.back());
    sim_.Stop();
    std::vector<std::string> args = c.simArgs;
    args.insert(args.end(), {"--boot-start", "boot"});
    if (c.simArgs.back() == "stay-app") args.resize(2);  // it never enters its boot loader
    ASSERT_TRUE(StartEngine(c.engine, args));
    EXPECT_EQ(Flash(c.engine), c.result);
    EXPECT_NE(Log().find(c.logText), std::string::npos) << Log();
    EXPECT_NE(Log().find("\n===== End: "), std::string::npos);
  }
}

TEST_F(FlashFaultTest, BulkResultCodesOverThePipe) {
  struct Case {
    const char* fault;
    int result;
    const char* logText;
  };
  const Case cases[] = {
      // Sixteen rejected frames are sent again; the seventeenth rejection ends the transfer.
      {"reject:16", kUpgradeOk, "Errors: 16!"},
      {"reject:17", kUpgradeTooManyErrors, "Over Errors[16]!"},
      {"refuse", kUpgradeBadAnswer, "\r\nSend Frame ....Fail!"},
      {"unexpected", kUpgradeTimeout, "\rSend:   0%,"},  // 0x04: the device refused the data
      {"silent", kUpgradeTimeout, "Over time!"},         // no answer, and the device then goes away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    sim_.Stop();
    flasher::ResetDataPipe();
    ASSERT_TRUE(StartEngineOnPipe("TK3705", {"--boot-fault", c.fault}));
    if (std::string(c.fault) == "silent") {
      // A frame that is never answered has no time-out of its own; the device unplugging ends it.
      FlashJob job;
      ASSERT_EQ(job.Prepare(Request("TK3705", WriteFile("image.bin", {0x1F, 0x8B, 0x08, 0, 1}), 0)),
                FirmwareCheck::Ok);
      int result = 0;
      std::thread worker([&] { result = job.Run(); });
      ASSERT_TRUE(WaitFor([&] { return job.State() == kStateSending && job.DataLength() > 0; }));
      ASSERT_TRUE(WaitFor([&] { return Log().find("Send data") != std::string::npos; }));
      sim_.Stop();
      worker.join();
      EXPECT_EQ(result, c.result);
    } else {
      EXPECT_EQ(Flash("TK3705", 0), c.result);
    }
    EXPECT_NE(Log().find(c.logText), std::string::npos) << Log();
  }
}

TEST_F(FlashFaultTest, ElevenRejectionsAreStillASuccess) {
  ASSERT_TRUE(StartEngine("TK4468", {"--boot-fault", "reject:11", "--boot-start", "boot"}));
  EXPECT_EQ(Flash("TK4468"), kUpgradeOk) << Log();
  EXPECT_NE(Log().find("\rSend : 100% errors: 11"), std::string::npos) << Log();
}

// The device has 100 ms to acknowledge each upgrade request. A loaded machine can hold the
// simulator back longer than that; the flasher then stops with a time-out after its first request,
// which is right for a device that late. Whatever the timing, no third request may go out, and the
// "two answers, then give up" path must be seen within a few tries.
TEST_F(FlashFaultTest, AppAnsweringTwiceGetsAtMostTwoUpgradeRequests) {
  bool gaveUpAfterTwo = false;
  for (int attempt = 0; attempt < 5 && !gaveUpAfterTwo; ++attempt) {
    ASSERT_TRUE(StartEngine("TK5182", {"--boot-fault", "stay-app"}));
    const int result = Flash("TK5182");
    const std::string log = Log();
    size_t requests = 0;
    for (size_t pos = 0; (pos = log.find("\r               \r", pos)) != std::string::npos; ++pos)
      ++requests;
    ASSERT_LE(requests, 2u) << log;
    ASSERT_TRUE(result == kUpgradeBadParameter || result == kUpgradeTimeout) << result << log;
    if (result == kUpgradeBadParameter) {
      EXPECT_EQ(requests, 2u) << log;
      gaveUpAfterTwo = true;
    }
  }
  EXPECT_TRUE(gaveUpAfterTwo);
}

TEST_F(FlashFaultTest, BootLoaderAnsweringOnceThenReadyIsAccepted) {
  ASSERT_TRUE(StartEngine("TK5182", {"--boot-fault", "bang-first", "--boot-start", "boot"}));
  EXPECT_EQ(Flash("TK5182"), kUpgradeOk) << Log();
  EXPECT_NE(Log().find("Probing .OK!\r\nWaiting < ......OK!\r\n"), std::string::npos) << Log();
}

TEST_F(FlashFaultTest, MissingRamLoaderIsAFileError) {
  std::filesystem::remove(dataDir_ / "Burnwell" / "7312SST-D.bin");
  ASSERT_TRUE(StartEngine("TK4468", {"--boot-start", "boot"}));
  EXPECT_EQ(Flash("TK4468"), kUpgradeFileError);
  EXPECT_NE(Log().find("\r\nOpen File(7312SST-D.bin) fail!\r\n----- UPGRADE BREAK -----!\r\n"),
            std::string::npos)
      << Log();
}

TEST_F(FlashFaultTest, MissingPortOrPipeCannotBeOpened) {
  EXPECT_EQ(Flash("TK4468", 9), kUpgradeOpenFailed);
  EXPECT_NE(Log().find("\r\n=== Open COM9 Fail!===\r\n"), std::string::npos) << Log();
  EXPECT_EQ(Flash("TK5182", 0), kUpgradeOpenFailed);
  EXPECT_NE(Log().find("\r\n=== Open USB Fail!===\r\n"), std::string::npos) << Log();
}

TEST_F(FlashFaultTest, StopWhileWaitingForAFrameAnswerIsUserBreak) {
  ASSERT_TRUE(StartEngine("TK4468", {"--boot-fault", "silent", "--boot-start", "boot"}));
  const auto image = PatternBytes(3000, 2);
  FlashJob job;
  std::vector<uint8_t> bytes = image;
  bytes[0] = 0x29, bytes[1] = 0, bytes[2] = 0, bytes[3] = 0xEA;
  ASSERT_EQ(job.Prepare(Request("TK4468", WriteFile("image.bin", bytes))), FirmwareCheck::Ok);
  int result = 0;
  std::thread worker([&] { result = job.Run(); });
  // Once the frames go out (not while the frame count is still being echoed, which a busy
  // machine may stretch): the device answers none of them.
  ASSERT_TRUE(WaitFor([&] { return Log().find("Upgrade Data....") != std::string::npos; }));
  job.Stop();
  worker.join();
  EXPECT_EQ(result, kUpgradeAborted);
  EXPECT_NE(Log().find("\rSend : 0% errors: 0\r\nUser Break!\r\n"), std::string::npos) << Log();
}

TEST_F(FlashFaultTest, StopEndsTheEndlessProbe) {
  // Nothing answers the probes: probing goes on until the user stops.
  ASSERT_TRUE(sim_.StartOnPort(com_.Path(), kPort, {"--fault", "silent"}));
  FlashJob job;
  ASSERT_EQ(job.Prepare(Request("TK5182", WriteFile("image.bin", {'U', 'E', 'X', 'E', 1, 2}))),
            FirmwareCheck::Ok);
  int result = 0;
  std::thread worker([&] { result = job.Run(); });
  ASSERT_TRUE(WaitFor([&] { return Log().find("Probing .") != std::string::npos; }));
  job.Stop();
  worker.join();
  EXPECT_EQ(result, kUpgradeAborted);
  EXPECT_EQ(job.State(), kStateFinished);
}

TEST_F(FlashFaultTest, DeviceHangingUpMidTransferEndsWithoutAHang) {
  ASSERT_TRUE(StartEngine("TK5182", {"--boot-fault", "hangup", "--boot-start", "boot"}));
  const int result = Flash("TK5182");
  EXPECT_LT(result, 0);
  EXPECT_NE(Log().find("UPGRADE BREAK"), std::string::npos) << Log();
}

}  // namespace
}  // namespace flasher
