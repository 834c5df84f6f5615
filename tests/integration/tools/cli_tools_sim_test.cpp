#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/process.h"
#include "sim/picture.h"
#include "sim_link.h"
#include "support/run_command.h"
#include "tools/exchange_format.h"
#include "tools/receive_monitor.h"

namespace tools {
namespace {

// velcon-cli monitor and image against the simulator.
class CliToolsTest : public testing::SimLinkTest {
 protected:
  int RunCli(std::vector<std::string> args, int timeoutMs = 60000) {
    const char* bin = std::getenv("VELCON_BIN_DIR");
    args.insert(args.begin(), {"--port", "3", "--baud", "115200"});
    platform::ChildProcess cli;
    int error = 0;
    if (!cli.Start(std::string(bin ? bin : ".") + "/velcon-cli", args, &error)) return -1;
    if (!cli.Wait(timeoutMs)) {
      cli.Kill();
      return -2;
    }
    return cli.ExitCode();
  }
  std::string dir_ = platform::PrivateTempDir();
};

// What a shell command printed on its standard output.
std::string RunShell(const std::string& command) {
  return testsupport::RunCommand(command).out;
}

TEST_F(CliToolsTest, ImageSavedAsRawAndAsABitmapThatDecodes) {
  ASSERT_TRUE(StartSim({"--image-size", "640x480"}));
  const std::string raw = dir_ + "/quarter.raw";
  ASSERT_EQ(RunCli({"image", "--size", "640x480", "--ratio", "1:4", "--out", raw}), 0);
  std::vector<uint8_t> file;
  ASSERT_TRUE(platform::ReadWholeFile(raw, &file));
  EXPECT_EQ(file.size(), 76820u);  // 320 x 240 + the 20-byte header

  const std::string bmp = dir_ + "/sixteenth.bmp";
  ASSERT_EQ(RunCli({"image", "--ratio", "1:16", "--out", bmp}), 0);
  // ImageMagick decodes the bitmap to the very picture the device sent.
  const std::string pgm = dir_ + "/sixteenth.pgm";
  RunShell("convert '" + bmp + "' -depth 8 'pgm:" + pgm + "' 2>&1");
  std::vector<uint8_t> decoded;
  ASSERT_TRUE(platform::ReadWholeFile(pgm, &decoded));
  const std::string header = "P5\n160 120\n255\n";
  ASSERT_GT(decoded.size(), header.size());
  EXPECT_EQ(std::string(decoded.begin(), decoded.begin() + header.size()), header);
  EXPECT_EQ(std::vector<uint8_t>(decoded.begin() + header.size(), decoded.end()),
            sim::CapturedPicture({640, 480}, 2));
}

// velcon-cli's output (standard error included) and its exit code on the last line.
// decoder: the decoder helper to use instead of the build's.
std::string CliOutput(const std::string& args, const std::string& decoder = "") {
  const char* bin = std::getenv("VELCON_BIN_DIR");
  const std::string chosen = decoder.empty() ? "" : "VELCON_DECODER='" + decoder + "' ";
  return RunShell(chosen + std::string(bin ? bin : ".") + "/velcon-cli --port 3 --baud 115200 " +
                  args + " 2>&1; echo \"exit $?\"");
}

TEST_F(CliToolsTest, ImageDecodesRatesAndSavesPng) {
  ASSERT_TRUE(StartSim({"--scan-data", "QR:CLI\tQR-7"}));
  const std::string png = dir_ + "/quarter.png";
  const std::string shown = CliOutput("image --ratio 1:4 --out '" + png + "' --decode --quality");
  EXPECT_NE(shown.find("QRCode \"CLI<HT>QR-7\" at 1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Sharpness 100 (good)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("(good)\nexit 0"), std::string::npos) << shown;
  // The PNG holds the very pixels the device sent.
  EXPECT_EQ(RunShell("identify -format '%m %w %h %[channels] %z' '" + png + "'"),
            "PNG 320 240 gray 8");
  const std::string pgm = dir_ + "/quarter.pgm";
  RunShell("convert '" + png + "' -depth 8 'pgm:" + pgm + "' 2>&1");
  std::vector<uint8_t> decoded;
  ASSERT_TRUE(platform::ReadWholeFile(pgm, &decoded));
  const std::string header = "P5\n320 240\n255\n";
  ASSERT_GT(decoded.size(), header.size());
  EXPECT_EQ(std::vector<uint8_t>(decoded.begin() + header.size(), decoded.end()),
            sim::CapturedPicture({640, 480}, 1, {"QR", "CLI\tQR-7"}));

  const std::string json = CliOutput("--json image --decode --quality");
  EXPECT_NE(json.find("\"codes\":[{\"format\":\"QRCode\",\"text\":\"CLI\\tQR-7\",\"x\":3"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"quality\":{\"sharpness\":100,\"sharpness_rating\":\"good\""),
            std::string::npos)
      << json;
}

TEST_F(CliToolsTest, ImageWithoutACodeSaysSoAndFails) {
  ASSERT_TRUE(StartSim({"--scan-data", "CODE128:VELCON-SIM-0001", "--image-light", "20"}));
  // At 1:16 the linear code's modules are half a pixel wide: nothing reads, the dark picture
  // still gets its figures.
  const std::string shown = CliOutput("image --ratio 1:16 --decode --quality");
  EXPECT_NE(shown.find("No code found\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("white (low)\nexit 1"), std::string::npos) << shown;
  const std::string json = CliOutput("--json image --ratio 1:16 --decode");
  EXPECT_NE(json.find("\"codes\":[]"), std::string::npos) << json;
  EXPECT_NE(json.find("exit 1"), std::string::npos) << json;
}

// Without its decoder helper (a broken installation) the command says the decoder failed, not
// that the picture holds no code.
TEST_F(CliToolsTest, ImageWithoutItsDecoderSaysTheDecoderFailed) {
  ASSERT_TRUE(StartSim({"--scan-data", "QR:UNREAD"}));
  const std::string shown = CliOutput("image --ratio 1:4 --decode", "/nonexistent/velcon-decoder");
  EXPECT_NE(shown.find("The decoder failed on this image.\nexit 1"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("No code found"), std::string::npos) << shown;
  const std::string json = CliOutput("--json image --ratio 1:4 --decode", "/nonexistent/x");
  EXPECT_NE(json.find("\"decoder_failed\":true"), std::string::npos) << json;
  EXPECT_NE(json.find("exit 1"), std::string::npos) << json;
}

// velcon-cli monitor reads how the device frames its scans, then names each scan by its code ID
// (or, with code IDs off, its AIM identifier); a burst the configuration does not explain stays
// unnamed data.
TEST_F(CliToolsTest, MonitorNamesTheSymbologyOfEachScan) {
  ASSERT_TRUE(StartSim({}));
  struct Setup {
    std::vector<std::string> settings;
    const char* code128Prefix;
    const char* code128Name;
    const char* qrName;
  };
  const Setup setups[] = {
      {{"prefix.code_id_enable=1", "prefix.aim=1"}, "j]C0", "Code 128", "QR Code"},
      {{"prefix.code_id_enable=0", "prefix.aim=1"}, "]C0", "Code 128", "QR Code"},
  };
  for (const Setup& setup : setups) {
    SCOPED_TRACE(setup.code128Prefix);
    std::vector<std::string> set = {"set"};
    set.insert(set.end(), setup.settings.begin(), setup.settings.end());
    ASSERT_EQ(RunCli(set), 0);
    // The monitor reads the configuration first; its line on standard error says it watches.
    std::string out;
    std::atomic<bool> watching{false};
    std::thread monitor([&] {
      const char* bin = std::getenv("VELCON_BIN_DIR");
      const std::string command =
          std::string(bin ? bin : ".") +
          "/velcon-cli --port 3 --baud 115200 --json monitor --seconds 3 2>&1";
      if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) {
          out += line;
          if (out.find("watching for scans") != std::string::npos) watching = true;
        }
        pclose(pipe);
      }
      watching = true;  // ended without watching: the checks below say what came
    });
    const bool started = testing::Eventually([&] { return watching.load(); }, 20000);
    EXPECT_EQ(sim_.Command("scan CODE128 C128DATA"), "ok");
    EXPECT_EQ(sim_.Command("scan QR QRDATA"), "ok");
    EXPECT_EQ(sim_.Command("raw 3F3F0D0A"), "ok");  // "??" CR LF: no prefix the device adds
    monitor.join();
    ASSERT_TRUE(started);
    EXPECT_NE(out.find("\"symbology\":\"" + std::string(setup.code128Name) + "\",\"data\":\"" +
                       HexPairs(reinterpret_cast<const uint8_t*>(setup.code128Prefix),
                                std::strlen(setup.code128Prefix), HexCase::kUpper)),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"symbology\":\"" + std::string(setup.qrName) + "\""), std::string::npos)
        << out;
    EXPECT_NE(out.find("\"symbology\":null,\"data\":\"3F 3F 0D 0A\""), std::string::npos) << out;
  }
}

TEST_F(CliToolsTest, UsageErrorsAndNoDevice) {
  ASSERT_TRUE(StartSim({}));
  EXPECT_EQ(RunCli({"image", "--out", dir_ + "/x.gif"}), 2);
  EXPECT_EQ(RunCli({"image", "--ratio", "1:4"}), 2);  // nothing asked for
  EXPECT_EQ(RunCli({"image", "--size", "800x600", "--out", dir_ + "/x.bmp"}), 2);
  EXPECT_EQ(RunCli({"monitor", "--seconds", "zero"}), 2);
  sim_.Command("fault silent");
  EXPECT_EQ(RunCli({"image", "--out", dir_ + "/none.bmp"}), 1);
  EXPECT_FALSE(platform::ReadWholeFile(dir_ + "/none.bmp", nullptr));
}

TEST_F(CliToolsTest, MonitorLogsTheScansRaw) {
  ASSERT_TRUE(StartSim({"--scan-every", "300", "--scan-data", "CODE128:LOGGED-42"}));
  const std::string log = dir_ + "/monitor.txt";
  ASSERT_EQ(RunCli({"monitor", "--no-names", "--seconds", "2", "--log", log}), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadWholeFile(log, &bytes));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("LOGGED-42"), std::string::npos) << text;
  EXPECT_EQ(text.find("============"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

}  // namespace
}  // namespace tools

namespace tools {
namespace {

// A changed suffix and terminator, saved to the device, show in the scans the monitor sees.
TEST_F(CliToolsTest, SavedSuffixAndTerminatorShowInTheMonitoredScan) {
  ASSERT_TRUE(StartSim({}));
  ASSERT_EQ(RunCli({"set", "suffix.user_enable=1", "suffix.user_text=SFX", "terminator.enable=1",
                    "terminator.count=1", "terminator.first=59"}),
            0);
  ASSERT_TRUE(Open());
  ReceiveMonitor monitor(session_.Transport());
  ASSERT_EQ(sim_.Command("scan CODE128 DATA77"), "ok");
  std::string burst;
  ASSERT_TRUE(testing::Eventually([&] {
    TickResult tick = monitor.Tick();
    burst.append(tick.burst.begin(), tick.burst.end());
    return !burst.empty() && tick.burst.empty();
  }));
  EXPECT_NE(burst.find("DATA77SFX;"), std::string::npos) << burst;
  EXPECT_EQ(burst.substr(burst.size() - 1), ";");
}

}  // namespace
}  // namespace tools

namespace tools {
namespace {

TEST_F(CliToolsTest, MonitorEndsWhenTheDeviceHangsUp) {
  ASSERT_TRUE(StartSim({"--scan-every", "200", "--fault", "hangup:40"}));
  // Without the hang-up check the command would spin until its 30 s were over.
  EXPECT_EQ(RunCli({"monitor", "--no-names", "--seconds", "30"}, 15000), 3);
}

}  // namespace
}  // namespace tools
