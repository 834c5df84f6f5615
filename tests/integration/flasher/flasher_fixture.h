#pragma once

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flasher/byte_channel.h"
#include "flasher/flash_job.h"
#include "platform/clock.h"
#include "support/kit_builder.h"
#include "support/private_com_dir.h"
#include "support/run_command.h"
#include "support/sim_process.h"

using testsupport::BuildKit;
using testsupport::KitPart;
using testsupport::PatternBytes;
using testsupport::PrivateComDir;
using testsupport::ReadBytes;
using testsupport::SimProcess;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// What burnwell-cli printed (out) and how it ended.
using CliRun = testsupport::CommandRun;

// Runs burnwell-cli with args (a shell word list); out holds standard output and, unless
// withErrors is false, standard error.
inline testsupport::CommandRun RunBurnwellCli(const std::string& args, bool withErrors = true) {
  return testsupport::RunCommand(
      testsupport::ProgramPath("burnwell-cli") + " " + args,
      withErrors ? testsupport::Errors::kWithOutput : testsupport::Errors::kDrop);
}

// One simulated engine on COM3 (or the data pipe) with its received parts in a private folder,
// the maker's RAM loaders replaced by synthetic 2048-byte ones, and a private transfer log.
class FlasherSimTest : public ::testing::Test {
 protected:
  static constexpr int kPort = 3;

  void SetUp() override {
    std::filesystem::create_directories(out_.Path());
    std::filesystem::create_directories(dataDir_ / "Burnwell");
    ::setenv("XDG_DATA_HOME", dataDir_.string().c_str(), 1);
    ::setenv("XDG_STATE_HOME", (tmp_ / "state").c_str(), 1);
    // Settings and upgrade records of this test only, not beside the programs in the build.
    std::filesystem::create_directories(settingsDir_);
    ::setenv("BURNWELL_SETTINGS_DIR", settingsDir_.c_str(), 1);
    romLoader_ = PatternBytes(2048, 0x51);
    sstLoader_ = PatternBytes(2048, 0x52);
    WriteBytes(dataDir_ / "Burnwell" / "RomSST16.bin", romLoader_);
    WriteBytes(dataDir_ / "Burnwell" / "7312SST-D.bin", sstLoader_);
  }
  void TearDown() override {
    ::unsetenv("BURNWELL_SETTINGS_DIR");
    sim_.Stop();
    flasher::ResetDataPipe();
  }

  // scanner-sim playing the engine on COM3, in application mode unless args say otherwise.
  bool StartEngine(const std::string& engine, std::vector<std::string> args = {}) {
    ClearReceived();
    std::vector<std::string> all = {"--engine", engine, "--boot-out", out_.Path().string()};
    all.insert(all.end(), args.begin(), args.end());
    return sim_.StartOnPort(com_.Path(), kPort, all);
  }
  bool StartEngineOnPipe(const std::string& engine, std::vector<std::string> args = {}) {
    ClearReceived();
    std::vector<std::string> all = {"--xpipe", com_.SocketPath(), "--engine",
                                    engine,    "--boot-out",      out_.Path().string()};
    all.insert(all.end(), args.begin(), args.end());
    return sim_.Start(all);
  }

  // A new simulator counts its loaders and parts from 1 again.
  void ClearReceived() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(out_.Path(), ec))
      std::filesystem::remove(entry.path(), ec);
  }

  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(tmp_ / name, bytes);
    return (tmp_ / name).string();
  }

  flasher::FlashRequest Request(const std::string& engine, const std::string& file,
                                int port = kPort) {
    flasher::FlashRequest r;
    r.port = port;
    r.engine = engine;
    r.firmwarePath = file;
    r.logPath = LogPath();
    r.unpackDir = (tmp_ / "vKit").string();
    return r;
  }

  // What the device received as part n (1, 2, ...) or loader n.
  std::vector<uint8_t> Received(const std::string& kind, int n) const {
    return ReadBytes(out_.Path() / (kind + "-" + std::to_string(n) + ".bin"));
  }
  std::string ReceivedInfo(int n) const {
    const auto bytes = ReadBytes(out_.Path() / ("part-" + std::to_string(n) + ".info"));
    return std::string(bytes.begin(), bytes.end());
  }
  std::string Log() const {
    const auto bytes = ReadBytes(LogPath());
    return std::string(bytes.begin(), bytes.end());
  }
  std::string LogPath() const { return (tmp_ / "UpgradeLog.log").string(); }

  // The first bytes of a loader-upgrade image are the part; the tail of the last frame is 0xFF.
  static void ExpectImage(const std::vector<uint8_t>& received, const std::vector<uint8_t>& part) {
    ASSERT_GE(received.size(), part.size());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), received.begin()));
    for (size_t i = part.size(); i < received.size(); ++i) ASSERT_EQ(received[i], 0xFF) << i;
  }

  // Waits (bounded) until cond holds.
  template <typename Cond>
  static bool WaitFor(Cond cond, int limitMs = 20000) {
    const uint64_t until = platform::MonotonicMs() + static_cast<uint64_t>(limitMs);
    while (!cond()) {
      if (platform::MonotonicMs() > until) return false;
      platform::SleepMs(5);
    }
    return true;
  }

  PrivateComDir com_;
  TempFolder tmp_;
  TempFolder out_;
  std::filesystem::path dataDir_ = tmp_ / "data";
  std::filesystem::path settingsDir_ = tmp_ / "settings";
  SimProcess sim_;
  std::vector<uint8_t> romLoader_, sstLoader_;
};
