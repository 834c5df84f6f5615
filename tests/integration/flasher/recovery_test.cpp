// burnwell-cli against devices that lose power mid-upgrade, do not come back after it, or are
// flashed several at once: boot-loader recognition, the upgrade record, verification, JSON events.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "integration/flasher/flasher_fixture.h"
#include "platform/port_registry.h"
#include "platform/serial_device.h"

namespace flasher {
namespace {

// The exact sentence the CLI prints for a device found in its boot loader; the probe, flash and
// "--port all" checks below match it as a substring, so any change to the CLI's wording must be
// made here too.
constexpr const char* kBootLoaderWaiting =
    "The device is waiting in its boot loader: an earlier upgrade did not finish.";

class RecoveryTest : public FlasherSimTest {
 protected:
  static CliRun Run(const std::string& args, bool withErrors = true) {
    return RunBurnwellCli(args, withErrors);
  }
  // Port 0 stands for the data pipe, so RecordPath(0) is "UpgradeRecord-USB.ini" and RecordPath(3)
  // is "UpgradeRecord-COM3.ini", both inside settingsDir_.
  std::filesystem::path RecordPath(int port = kPort) const {
    return settingsDir_ /
           ("UpgradeRecord-" + (port == 0 ? std::string("USB") : "COM" + std::to_string(port)) +
            ".ini");
  }
  // For example, StateFile("UpgradeLog-COM4.log") gives tmp_/state/Burnwell/UpgradeLog-COM4.log,
  // where the tests read the CLI's upgrade logs.
  std::string StateFile(const std::string& name) const {
    return (tmp_ / "state" / "Burnwell" / name).string();
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
  // Reads the whole file into a string so that log contents can be searched with Has.
  static std::string FileText(const std::string& path) {
    const auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }
  // A plain application image of the packet engines (first word "UEXE").
  static std::vector<uint8_t> UexeImage(size_t size, uint8_t seed = 3) {
    // size must be at least 4, because the first four pattern bytes are overwritten with the ASCII
    // letters of "UEXE".
    auto bytes = PatternBytes(size, seed);
    bytes[0] = 0x55, bytes[1] = 0x45, bytes[2] = 0x58, bytes[3] = 0x45;
    return bytes;
  }
};

// name is also the protocol label that probe prints after the engine, as in "engine TK7250,
// loader"; pipe selects the data pipe (--usb) instead of COM3.
struct ProtocolCase {
  const char* name;
  const char* engine;
  bool pipe;
  std::vector<std::string> kitTypes;  // in kit order; the device receives boot first
};

// A power cut at 40 % of the first part: the next flash finds the boot loader, continues with the
// engine of the record and sends every part again; the record is gone afterwards.
TEST_F(RecoveryTest, PowerCutIsRecoveredForEachProtocol) {
  // The bulk case has no boot part, so its recovery flash sends only "appl".
  const ProtocolCase cases[] = {
      {"loader", "TK7250", false, {"kern", "boot"}},
      {"packet", "TK5182", false, {"appl", "boot"}},
      {"bulk", "TK3705", true, {"appl"}},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case stops the previous engine and resets the pipe first, so no simulator or received
    // part carries over from one case to the next.
    sim_.Stop();
    ResetDataPipe();
    std::vector<std::string> args = {"--power-cut-at", "40"};
    ASSERT_TRUE(c.pipe ? StartEngineOnPipe(c.engine, args) : StartEngine(c.engine, args));
    std::vector<KitPart> kitParts;
    std::map<std::string, std::vector<uint8_t>> images;
    // The seed rises per part, so each part's bytes differ and a part arriving in the wrong slot
    // fails the comparison.
    uint8_t seed = 10;
    for (const std::string& type : c.kitTypes) {
      images[type] = PatternBytes(type == "boot" ? 1800 : 6000, seed++);
      kitParts.push_back({type, images[type]});
    }
    const std::string kit = WriteFile("kit.bin", BuildKit(kitParts, c.engine));
    const std::string port = c.pipe ? "--usb" : "--port 3";

    const CliRun cut = Run(port + " --wait 5 flash " + kit);
    EXPECT_EQ(cut.exitCode, 1) << cut.out;
    // The record is what lets the later probe and flash name the engine and protocol, because the
    // device itself only answers from its boot loader.
    ASSERT_TRUE(std::filesystem::exists(RecordPath(c.pipe ? 0 : kPort))) << cut.out;

    const CliRun probe = Run(port + " probe");
    EXPECT_EQ(probe.exitCode, 0) << probe.out;
    EXPECT_TRUE(Has(probe.out, kBootLoaderWaiting)) << probe.out;
    EXPECT_TRUE(Has(probe.out, std::string("engine ") + c.engine + ", " + c.name)) << probe.out;

    // This flash is given longer waits than the cut run, so there is time for the full resend and
    // the verification after it.
    const CliRun again = Run(port + " --wait 10 --verify-wait 20 flash " + kit);
    EXPECT_EQ(again.exitCode, 0) << again.out;
    EXPECT_TRUE(Has(again.out, kBootLoaderWaiting)) << again.out;
    EXPECT_TRUE(Has(again.out, std::string("Verified: ")));
    EXPECT_FALSE(std::filesystem::exists(RecordPath(c.pipe ? 0 : kPort)));
    // Boot first, then the rest in kit order; the loader upgrade pads the last frame.
    int n = 1;
    // For {"kern","boot"} the expected order is boot, kern. For {"appl"} it is boot, appl, but
    // boot is skipped at the count check, so n stays 1 and appl must be part 1.
    std::vector<std::string> order = {"boot"};
    for (const std::string& type : c.kitTypes) {
      if (type != "boot") order.push_back(type);
    }
    for (const std::string& type : order) {
      if (!images.count(type)) continue;
      SCOPED_TRACE(type);
      // Only the loader protocol goes through ExpectImage, because its padded last frame makes the
      // received part longer than the image; the other protocols must match byte for byte.
      if (std::string(c.name) == "loader")
        ExpectImage(Received("part", n), images[type]);
      else
        EXPECT_EQ(Received("part", n), images[type]);
      ++n;
    }
  }
}

// The engine starts in its boot loader with no record on disk, so the CLI cannot know the product.
// It stops with exit code 2 and points to --product; naming JT410 lets the same image go through
// and verify.
TEST_F(RecoveryTest, BootLoaderWithoutRecordAsksForTheProduct) {
  ASSERT_TRUE(StartEngine("TK5182", {"--boot-start", "boot"}));
  const std::string image = WriteFile("image.bin", UexeImage(3000));
  const CliRun ask = Run("--port 3 flash " + image);
  EXPECT_EQ(ask.exitCode, 2) << ask.out;
  EXPECT_TRUE(Has(ask.out, kBootLoaderWaiting)) << ask.out;
  EXPECT_TRUE(Has(ask.out, "--product")) << ask.out;
  const CliRun chosen = Run("--port 3 --product JT410 --verify-wait 20 flash " + image);
  EXPECT_EQ(chosen.exitCode, 0) << chosen.out;
  EXPECT_TRUE(Has(chosen.out, "Verified: TK5182 Imager")) << chosen.out;
}

TEST_F(RecoveryTest, VerificationFailsWhenTheDeviceStaysInItsBootLoader) {
  const auto image = UexeImage(3000);
  const std::string file = WriteFile("image.bin", image);
  // "--boot-stays" keeps the device in its boot loader after the download, so the transfer reports
  // success but verification times out after 2 s. The result is exit code 1, a kept record and
  // "not verified" in UpgradeLog.log.
  ASSERT_TRUE(StartEngine("TK5182", {"--boot-stays"}));
  const CliRun stays = Run("--port 3 --verify-wait 2 flash " + file);
  EXPECT_EQ(stays.exitCode, 1) << stays.out;
  EXPECT_TRUE(Has(stays.out, "=== DOWNLOAD FINISHED(SUCCESSFUL)! ===")) << stays.out;
  EXPECT_TRUE(Has(stays.out, "not verified")) << stays.out;
  EXPECT_TRUE(std::filesystem::exists(RecordPath()));  // still in its boot loader
  EXPECT_TRUE(Has(FileText(StateFile("UpgradeLog.log")), "not verified"));

  const CliRun unchecked = Run("--port 3 --no-verify flash " + file);
  EXPECT_EQ(unchecked.exitCode, 0) << unchecked.out;
  // "erif" catches "Verified", "verify" and "verification" alike, so this asserts that no
  // verification text is printed at all.
  EXPECT_FALSE(Has(unchecked.out, "erif")) << unchecked.out;
  EXPECT_FALSE(std::filesystem::exists(RecordPath()));
  // The same engine received the first run's image as part 1, so this second run's image is part
  // 2.
  EXPECT_EQ(Received("part", 2), image);
}

TEST_F(RecoveryTest, ThreeDevicesInParallelOneCutOff) {
  SimProcess com4, com5;
  ASSERT_TRUE(StartEngine("TK5182"));
  ASSERT_TRUE(com4.StartOnPort(com_.Path(), 4, {"--engine", "TK5182", "--power-cut-at", "40"}));
  ASSERT_TRUE(com5.StartOnPort(com_.Path(), 5, {"--engine", "TK5182"}));
  const auto image = UexeImage(12000, 7);
  const std::string file = WriteFile("image.bin", image);

  // COM3 runs on the fixture's engine, COM4 loses power at 40 % and COM5 is healthy. One failed
  // port is enough to make the overall exit code 1.
  const CliRun run = Run("--port 3,4,5 --wait 5 --verify-wait 20 flash " + file);
  EXPECT_EQ(run.exitCode, 1) << run.out;
  // Keeps only the result table, from its "Port" header on. If the header is missing, find returns
  // npos, substr throws std::out_of_range and the test errors out.
  std::istringstream lines(run.out.substr(run.out.find("\nPort ")));
  std::string line, table;
  while (std::getline(lines, line)) table += line + "\n";
  // The column spacing must match the CLI's fixed-width table: port, engine, per-port exit code,
  // result.
  EXPECT_TRUE(Has(table, "COM3   TK5182        0       Verified: ")) << table;
  EXPECT_TRUE(Has(table, "COM4   TK5182        1       upgrade failed, result -202")) << table;
  EXPECT_TRUE(Has(table, "COM5   TK5182        0       Verified: ")) << table;
  for (const char* port : {"COM3", "COM4", "COM5"}) {
    EXPECT_TRUE(
        Has(FileText(StateFile(std::string("UpgradeLog-") + port + ".log")), "===== Start: "))
        << port;
  }
  EXPECT_TRUE(Has(FileText(StateFile("UpgradeLog-COM4.log")), "Over time!"));
  // sim_ is the fixture's COM3 engine; com4 and com5 record their own parts.
  EXPECT_EQ(Received("part", 1), image);  // COM3's device
  EXPECT_TRUE(std::filesystem::exists(RecordPath(4)));
  EXPECT_FALSE(std::filesystem::exists(RecordPath(3)));

  // Every port that answers, the one left in its boot loader included.
  const CliRun all = Run("--port all probe");
  EXPECT_EQ(all.exitCode, 0) << all.out;
  EXPECT_TRUE(Has(all.out, "COM3: Engine: TK5182")) << all.out;
  EXPECT_TRUE(Has(all.out, std::string("COM4: ") + kBootLoaderWaiting)) << all.out;
  EXPECT_TRUE(Has(all.out, "COM5: Engine: TK5182")) << all.out;
}

// withErrors is false here, and every output line must parse as JSON.
TEST_F(RecoveryTest, JsonEventsArriveInOrder) {
  ASSERT_TRUE(StartEngine("TK5182"));
  const auto image = UexeImage(30000, 8);
  const CliRun run =
      Run("--port 3 --json --verify-wait 20 flash " + WriteFile("i.bin", image), false);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::vector<std::string> events;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    // With exceptions off, a line that is not JSON yields a discarded value instead of throwing.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    EXPECT_EQ(j.value("port", ""), "COM3") << line;
    const std::string event = j.value("event", "");
    // Runs of the same event collapse into one entry, so many "progress" lines count once. A
    // second part, or events out of order, would change the list.
    if (events.empty() || events.back() != event) events.push_back(event);
    if (event == "verify") {
      EXPECT_TRUE(j.value("verified", false)) << line;
    }
    if (event == "result") {
      EXPECT_EQ(j.value("exitCode", -1), 0) << line;
    }
  }
  const std::vector<std::string> expected = {"probe",    "part-start", "progress",
                                             "part-end", "verify",     "result"};
  EXPECT_EQ(events, expected) << run.out;
}

TEST_F(RecoveryTest, HeldPortNamesItsHolder) {
  // A pseudo-terminal of the test's own as COM3 (a simulator would hold its end open too).
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // COM3 now resolves to the slave side, so the port the CLI tries to open is one this process
  // already holds.
  std::filesystem::create_symlink(::ptsname(master), com_.Path() / "com3");
  platform::SerialDevice holder;
  // The holder lives in the test's own process, so the CLI must name getpid() as the holder and
  // end with exit code 3.
  ASSERT_TRUE(holder.Open(platform::DevicePathForPort(kPort), platform::LineSettings{}));
  const CliRun run =
      Run("--port 3 --engine TK5182 flash " + WriteFile("i.bin", PatternBytes(100, 1)));
  EXPECT_EQ(run.exitCode, 3) << run.out;
  EXPECT_TRUE(Has(run.out, "The port is held by another program: ")) << run.out;
  EXPECT_TRUE(Has(run.out, "(pid " + std::to_string(::getpid()) + ")")) << run.out;
  holder.Close();
  ::close(master);
}

}  // namespace
}  // namespace flasher
