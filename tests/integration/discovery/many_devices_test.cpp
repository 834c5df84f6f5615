// velcon-cli on several devices at once (--port LIST|all), and discovery that remembers the
// settings each port last answered at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "integration/discovery/cli_run.h"
#include "support/private_com_dir.h"
#include "support/sim_process.h"

using testsupport::PrivateComDir;
using testsupport::SimProcess;

namespace {

namespace fs = std::filesystem;

class ManyDevices : public ::testing::Test {
 protected:
  // A simulator on COM<port>, at 115200 8N1 unless extra says otherwise.
  void Start(int port, std::vector<std::string> extra = {}) {
    if (extra.empty() || extra.front() != "--line")
      extra.insert(extra.begin(), {"--line", "115200,8,N,1"});
    sims_.push_back(std::make_unique<SimProcess>());
    ASSERT_TRUE(sims_.back()->StartOnPort(dir_.Path(), port, extra)) << "COM" << port;
  }
  // The value of "name" in the JSON line of each port.
  static std::map<int, std::string> ValueByPort(const std::string& out, const std::string& name) {
    std::map<int, std::string> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("{\"port\":", 0) != 0) continue;
      const int port = std::stoi(line.substr(8));
      const std::string key = "\"" + name + "\":";
      const size_t at = line.find(key);
      if (at == std::string::npos) continue;
      const size_t end = line.find_first_of(",}", at + key.size());
      values[port] = line.substr(at + key.size(), end - at - key.size());
    }
    return values;
  }
  static bool Has(const std::string& out, const std::string& text) {
    return out.find(text) != std::string::npos;
  }

  PrivateComDir dir_;
  std::vector<std::unique_ptr<SimProcess>> sims_;
};

TEST_F(ManyDevices, PortAllChangesEveryDeviceTheSearchFinds) {
  for (int port : {1, 2, 3}) Start(port);
  CliRun run = RunCli("--port all set code128.max_len=57");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  for (int port : {1, 2, 3}) {
    const std::string com = "COM" + std::to_string(port) + ": ";
    EXPECT_TRUE(Has(run.out, com + "Save Successfully!")) << run.out;
    EXPECT_TRUE(Has(run.out, com + "sent QXT0400040=057;")) << run.out;
  }
  run = RunCli("--json --port all read");
  EXPECT_EQ(run.exitCode, 0);
  const std::map<int, std::string> expected = {{1, "57"}, {2, "57"}, {3, "57"}};
  EXPECT_EQ(ValueByPort(run.out, "code128.max_len"), expected) << run.out;
}

TEST_F(ManyDevices, ASilentDeviceFailsAloneAndTheRunExitsOne) {
  Start(1);
  Start(2);
  Start(3, {"--fault", "silent"});
  CliRun run = RunCli("--port 1,2,3 --baud 115200 set code128.max_len=58", true);
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(Has(run.out, "COM3: velcon-cli: no device answers")) << run.out;
  EXPECT_TRUE(Has(run.out, "COM1: Save Successfully!")) << run.out;
  EXPECT_TRUE(Has(run.out, "COM2: Save Successfully!")) << run.out;

  run = RunCli("--json --port 1,2,3 --baud 115200 read");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(ValueByPort(run.out, "code128.max_len"),
            (std::map<int, std::string>{{1, "58"}, {2, "58"}}));
  EXPECT_EQ(ValueByPort(run.out, "ok"), (std::map<int, std::string>{{3, "false"}})) << run.out;
  // No device reached at all is exit 3, as for one device.
  EXPECT_EQ(RunCli("--port 3,4 --baud 115200 probe").exitCode, 3);
}

// A profile applied to every device at once: each is changed and verified; a silent one fails
// alone and the run exits 1.
TEST_F(ManyDevices, PortAllAppliesAProfileAndASilentDeviceFailsAlone) {
  for (int port : {1, 2, 3}) Start(port);
  const std::string profile = (fs::path(dir_.Path()) / "line.profile").string();
  std::ofstream(profile) << "code11.max_len = 40\n";
  CliRun run = RunCli("--port all apply " + profile);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  for (int port : {1, 2, 3})
    EXPECT_TRUE(
        Has(run.out, "COM" + std::to_string(port) + ": code11.max_len: 48 -> 40 (verified)"))
        << run.out;
  run = RunCli("--json --port all apply " + profile);
  EXPECT_EQ(ValueByPort(run.out, "changed"),
            (std::map<int, std::string>{{1, "false"}, {2, "false"}, {3, "false"}}))
      << run.out;

  std::ofstream(profile) << "code11.max_len = 41\n";
  sims_.back()->Stop();
  sims_.pop_back();
  Start(3, {"--fault", "silent"});
  run = RunCli("--json --port 1,2,3 --baud 115200 apply " + profile, true);
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_EQ(ValueByPort(run.out, "changed"), (std::map<int, std::string>{{1, "true"}, {2, "true"}}))
      << run.out;
  EXPECT_EQ(ValueByPort(run.out, "ok"),
            (std::map<int, std::string>{{1, "true"}, {2, "true"}, {3, "false"}}))
      << run.out;
}

TEST_F(ManyDevices, ADeviceThatHangsUpMidwayEndsWithItsOwnReport) {
  Start(1);
  Start(2);
  Start(3, {"--fault", "hangup:40"});
  const CliRun run = RunCli("--port all set code128.max_len=59", true);
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(Has(run.out, "COM3: velcon-cli: the device stopped answering")) << run.out;
  EXPECT_TRUE(Has(run.out, "COM1: sent QXT0400040=059;")) << run.out;
  EXPECT_TRUE(Has(run.out, "COM2: sent QXT0400040=059;")) << run.out;
}

TEST_F(ManyDevices, ReadOutNamesAFilePerDeviceAndBadRequestsTouchNoDevice) {
  Start(1);
  Start(2);
  const fs::path out = dir_.Path() / "out";
  fs::create_directories(out);
  CliRun run = RunCli("--port all read --out '" + (out / "cfg-{port}.cfg").string() + "'");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  for (const char* name : {"cfg-COM1.cfg", "cfg-COM2.cfg"}) {
    std::error_code ec;
    EXPECT_EQ(fs::file_size(out / name, ec), 1127u) << name;
  }
  // scan searches every port with all, and the listed ones with a list.
  EXPECT_EQ(RunCli("--port all --baud 115200 --line 8N1 scan").out,
            "COM1 115200 8N1\nCOM2 115200 8N1\n");
  EXPECT_EQ(RunCli("--port 2,3 --baud 115200 --line 8N1 scan").out, "COM2 115200 8N1\n");
  // One name for several devices, a repeated port, a command for one device: usage errors.
  EXPECT_EQ(
      RunCli("--port 1,2 --baud 115200 read --out '" + (out / "one.cfg").string() + "'").exitCode,
      2);
  EXPECT_FALSE(fs::exists(out / "one.cfg"));
  EXPECT_EQ(RunCli("--port 1,1 probe").exitCode, 2);
  EXPECT_EQ(RunCli("--port 1,2 send '?'").exitCode, 2);
  EXPECT_EQ(RunCli("--port 1,x probe").exitCode, 2);
}

// A device at 9600 8N2 lies far down the search order; once found, it is found again at the
// first try, in a full scan and with --port auto, and its settings are kept in the state folder.
TEST_F(ManyDevices, DiscoveryTriesTheSettingsAPortLastAnsweredAtFirst) {
  Start(1, {"--line", "9600,8,N,2"});
  CliRun run = RunCli("--json scan --baud 9600");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "\"stop_bits\":2,\"tries\":5")) << run.out;
  std::ifstream file(dir_.StateDir() / "Velcon" / "ports");
  std::stringstream kept;
  kept << file.rdbuf();
  EXPECT_TRUE(Has(kept.str(), "\nCOM1 9600 8N2\n")) << kept.str();

  run = RunCli("--json scan");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out,
                  "\"baud\":9600,\"data_bits\":8,\"parity\":\"N\",\"stop_bits\":2,"
                  "\"tries\":1"))
      << run.out;
  run = RunCli("--port auto probe");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Has(run.out, "device answers on COM1 9600 8N2")) << run.out;

  // A command on settings given by hand keeps them too, once the device has answered.
  fs::remove(dir_.StateDir() / "Velcon" / "ports");
  EXPECT_EQ(RunCli("--port 1 --baud 9600 --line 8N1 probe").exitCode, 3);
  EXPECT_FALSE(fs::exists(dir_.StateDir() / "Velcon" / "ports"));
  EXPECT_EQ(RunCli("--port 1 --baud 9600 --line 8N2 probe").exitCode, 0);
  std::ifstream again(dir_.StateDir() / "Velcon" / "ports");
  std::stringstream keptAgain;
  keptAgain << again.rdbuf();
  EXPECT_TRUE(Has(keptAgain.str(), "\nCOM1 9600 8N2\n")) << keptAgain.str();
}

}  // namespace
