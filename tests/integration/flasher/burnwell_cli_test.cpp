// burnwell-cli against scanner-sim: exit codes, messages and the log path.
#include <cstdio>

#include "flasher/device_probe.h"
#include "integration/flasher/flasher_fixture.h"
#include "platform/process.h"

namespace flasher {
namespace {

// Fixture for driving the burnwell-cli program as a child process against the simulator. The exit
// codes these tests expect are 0 for success, 1 for a failed upgrade or a rejected engine, 2 for a
// usage error or an unusable file, and 3 when no device answers.
class BurnwellCliTest : public FlasherSimTest {
 protected:
  static std::string Program() { return testsupport::ProgramPath("burnwell-cli"); }
  static CliRun Run(const std::string& args) { return RunBurnwellCli(args); }
  std::string CliLogPath() const {
    // The fixture points XDG_STATE_HOME at tmp_/state, so the CLI's transfer log is expected under
    // that folder rather than at the fixture's LogPath().
    return (tmp_ / "state" / "Burnwell" / "UpgradeLog.log").string();
  }
  // Builds a pattern image of size bytes whose first four bytes are word, least significant byte
  // first. For example, 0xEA000029 gives 29 00 00 EA. The file is always written as image.bin, so
  // a second call replaces the first.
  std::string Image(uint32_t word, size_t size = 3000) {
    std::vector<uint8_t> bytes = PatternBytes(size, 3);
    for (int i = 0; i < 4; ++i)
      bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(word >> (8 * i));
    return WriteFile("image.bin", bytes);
  }
};

// No --engine is passed, so the engine name printed must come from asking the device.
TEST_F(BurnwellCliTest, FlashTakesTheEngineFromTheDeviceAndSucceeds) {
  ASSERT_TRUE(StartEngine("TK5182"));
  const CliRun run = Run("--port 3 flash " + Image(0x45584555));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("engine TK5182 (packet upgrade)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("=== DOWNLOAD FINISHED(SUCCESSFUL)! ==="), std::string::npos);
  // Output that is not a terminal shows progress as separate lines, so the test looks for the line
  // text and not for a redrawn bar.
  EXPECT_NE(run.out.find("part 1/1: sending"), std::string::npos);  // plain lines, no bar
  EXPECT_NE(run.out.find("part 1/1: written 100%"), std::string::npos) << run.out;
  // A packet upgrade stores exactly the image, all 3000 bytes with no padding.
  EXPECT_EQ(Received("part", 1).size(), 3000u);
}

// The simulator's boot loader rejects 12 frames, which the flasher treats as too many errors. The
// message and the summary must both name the CLI's log path.
TEST_F(BurnwellCliTest, UpgradeFailurePrintsTheResultAndTheLog) {
  ASSERT_TRUE(StartEngine("TK5182", {"--boot-fault", "reject:12"}));
  const CliRun run = Run("--port 3 --product JT410 flash " + Image(0x45584555));
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("Over Errors! Check " + CliLogPath()), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("result -200"), std::string::npos);
  EXPECT_NE(run.out.find("transfer log: " + CliLogPath()), std::string::npos);
  // Nothing was written: the progress never claims the whole part.
  EXPECT_EQ(run.out.find("100%"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("part 1/1: not written 0%"), std::string::npos) << run.out;
}

// Flips every bit of one byte of a valid kit so that its CRC check fails. Exit code 2 and the
// absence of part-1.bin show the kit was rejected before any transfer.
TEST_F(BurnwellCliTest, DamagedKitIsRefusedBeforeTheDeviceIsTouched) {
  ASSERT_TRUE(StartEngine("TK5182"));
  std::vector<uint8_t> kit = BuildKit({{"appl", PatternBytes(1000, 1)}});
  kit[10] ^= 0xFF;
  const std::string file = WriteFile("kit.bin", kit);
  const CliRun flash = Run("--port 3 --engine TK5182 flash " + file);
  EXPECT_EQ(flash.exitCode, 2) << flash.out;
  EXPECT_NE(flash.out.find("CRC error"), std::string::npos) << flash.out;
  EXPECT_FALSE(std::filesystem::exists(out_.Path() / "part-1.bin"));
  // Checking alone, without a device, reports the same damaged kit as unusable.
  EXPECT_EQ(Run("info " + file).exitCode, 2);
}

// For a kit built for TK5182, naming another engine fails with 1. For a plain image, the named
// engine decides the outcome: 0, 0 with a warning, or 1. A file that does not exist gives 2.
TEST_F(BurnwellCliTest, InfoDescribesKitsAndChecksImages) {
  const std::string kit = WriteFile("kit.bin", BuildKit({{"appl_v2", PatternBytes(1000, 1)}}));
  const CliRun info = Run("info " + kit);
  EXPECT_EQ(info.exitCode, 0);
  EXPECT_NE(info.out.find("Version: V3.2.1\nRelease: 2010-06-01\nEngine: TK5182"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("FileList:\n  0 -- Name:appl_v2 (1000Bytes)"), std::string::npos);
  EXPECT_EQ(Run("--engine TK3705 info " + kit).exitCode, 1);

  const std::string uexe = Image(0x45584555);
  EXPECT_EQ(Run("--engine TK5182 info " + uexe).exitCode, 0);
  const CliRun warn = Run("--engine JT655 info " + uexe);
  EXPECT_EQ(warn.exitCode, 0);
  EXPECT_NE(warn.out.find("warning"), std::string::npos);
  EXPECT_EQ(Run("--engine TK4851 info " + uexe).exitCode, 1);
  EXPECT_EQ(Run("info " + (tmp_ / "missing.bin").string()).exitCode, 2);
}

// Each argument list is malformed in a different way: no command, no port, no file, port 0, an
// unknown command, both engine and product, or an unknown product. Every one must give 2.
TEST_F(BurnwellCliTest, UsageErrors) {
  for (const char* args : {"", "flash", "--port 3 flash", "--port 0 probe", "--port 3 fly x",
                           "--engine A --product B info x", "--port 3 --product NOPE flash x"}) {
    EXPECT_EQ(Run(args).exitCode, 2) << args;
  }
}

TEST_F(BurnwellCliTest, ProbeFindsTheDeviceOrReportsNone) {
  // Nothing has been started on COM3 yet, so the probe finds no device and exits with 3.
  const CliRun none = Run("--port 3 probe");
  EXPECT_EQ(none.exitCode, 3) << none.out;
  ASSERT_TRUE(StartEngine("TK3705(Tarn)"));
  const CliRun run = Run("--port 3 probe");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("Engine: TK3705(Tarn)"), std::string::npos) << run.out;
}

// burnwell-cli decides "device identified" (and so whether a flash first asks the application
// for upgrade mode) by the window's rule, not by the length of the text alone.
TEST_F(BurnwellCliTest, DeviceIsIdentifiedAsTheWindowIdentifiesIt) {
  struct Case {
    const char* info;
    bool identified;
  };
  const Case cases[] = {
      {"TK5182 Imager Tarn-III V3.2 Build 20100601", true},  // a full text
      {"TK3914 V2010", true},   // a version-only text of a RAM-loader engine
      {"TK3705 V3.05", false},  // a version-only text of another engine
  };
  for (const Case& c : cases) {
    // Each case needs a simulator reporting a different firmware text, so the previous one is
    // stopped first.
    sim_.Stop();
    // Started directly with --firmware instead of through StartEngine, so the device reports
    // exactly c.info.
    ASSERT_TRUE(sim_.StartOnPort(com_.Path(), kPort, {"--firmware", c.info}));
    ProbeOutcome window;
    // Computes the window's own decision for the same text, so the table and the CLI are both
    // checked against it.
    InterpretDeviceInformation(c.info, "", &window);
    EXPECT_EQ(window.identified, c.identified) << c.info;
    const CliRun run = Run("--json --port 3 probe");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const std::string expected = std::string("\"identified\":") + (c.identified ? "true" : "false");
    EXPECT_NE(run.out.find(expected), std::string::npos) << c.info << "\n" << run.out;
  }
}

TEST_F(BurnwellCliTest, SilentDeviceEndsWithNoDevice) {
  ASSERT_TRUE(sim_.StartOnPort(com_.Path(), kPort, {"--fault", "silent"}));
  // --wait 1 bounds how long the flash waits for any answer before giving up with 3.
  const CliRun run = Run("--port 3 --engine TK5182 --wait 1 flash " + Image(0x45584555));
  EXPECT_EQ(run.exitCode, 3) << run.out;
  EXPECT_NE(run.out.find("no device answered"), std::string::npos);
}

TEST_F(BurnwellCliTest, DeviceFallingSilentMidBulkTransferDoesNotHang) {
  ASSERT_TRUE(StartEngineOnPipe("TK3705", {"--boot-fault", "silent"}));
  // 20000 bytes over the pipe guarantees a bulk transfer is under way when the device goes silent.
  // The reported wait must match --wait 2.
  const CliRun run = Run("--usb --wait 2 flash " + Image(0x00088B1F, 20000));
  EXPECT_EQ(run.exitCode, 3) << run.out;
  EXPECT_NE(run.out.find("no device answered on USB for 2 s"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("100%"), std::string::npos) << run.out;
}

TEST_F(BurnwellCliTest, InterruptStopsLikeTheStopButton) {
  ASSERT_TRUE(StartEngine("TK4468", {"--boot-fault", "silent", "--boot-start", "boot"}));
  // Run as a separate process so that the test can signal it mid-transfer.
  platform::ChildProcess cli;
  int error = 0;
  ASSERT_TRUE(cli.Start(Program(),
                        {"--port", "3", "--engine", "TK4468", "flash", Image(0xEA000029)}, &error));
  // Polls the CLI's log until frames are being sent. The simulator never answers them, so the CLI
  // is then blocked waiting.
  ASSERT_TRUE(WaitFor([&] {
    const auto log = ReadBytes(CliLogPath());
    return std::string(log.begin(), log.end()).find("Upgrade Data") != std::string::npos;
  }));
  cli.Kill();  // SIGTERM, handled like Ctrl-C
  ASSERT_TRUE(cli.Wait(10000));
  // An interrupt ends the CLI with 1, the same code as a failed upgrade, and the log records it as
  // a user break.
  EXPECT_EQ(cli.ExitCode(), 1);
  const auto log = ReadBytes(CliLogPath());
  EXPECT_NE(std::string(log.begin(), log.end()).find("\r\nUser Break!\r\n"), std::string::npos);
}

}  // namespace
}  // namespace flasher
