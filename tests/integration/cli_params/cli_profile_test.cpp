// Profiles, diff, verified apply, automatic backups and restore with velcon-cli against
// scanner-sim.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "integration/cli_params/cli_run.h"
#include "params/config_file.h"
#include "support/sim_fixture.h"

namespace {

using cli_test::CliRun;
using cli_test::RunCli;
namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CliProfile : public testsupport::SimFixture {
 protected:
  std::string File(const char* name) const { return (dir_ / name).string(); }
  // The set batches the simulator received so far.
  std::vector<std::string> SetBatches() const {
    std::vector<std::string> batches;
    for (const std::string& line : Record())
      if (line.rfind("QXT", 0) == 0) batches.push_back(line);
    return batches;
  }
  // The backups kept of the simulator (its serial number names the folder), oldest first.
  std::vector<fs::path> Backups() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& device : fs::directory_iterator(dir_ / "state/Velcon/backups", ec))
      for (const auto& file : fs::directory_iterator(device.path())) files.push_back(file.path());
    std::sort(files.begin(), files.end());
    return files;
  }
  // Replaces the line of `name` in a profile.
  void Edit(const std::string& path, const std::string& name, const std::string& value) {
    std::string text = ReadFile(path);
    const size_t at = text.find("\n" + name + " = ");
    ASSERT_NE(at, std::string::npos) << name;
    const size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, name + " = " + value);
    std::ofstream(path, std::ios::binary) << text;
  }
};

// Read to a profile, edit one line: diff names exactly that setting, apply sends exactly its code
// and verifies it, and a second apply sends nothing.
TEST_F(CliProfile, OneEditedLineIsExactlyWhatDiffShowsAndApplySends) {
  ASSERT_TRUE(StartSim());
  CliRun run = RunCli("read --profile " + File("p"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Has(ReadFile(File("p")), "\ncode11.max_len = 48\n"));
  EXPECT_TRUE(Has(ReadFile(File("p")), "# device.firmware_version = \"")) << "read-only: a comment";
  Edit(File("p"), "code11.max_len", "40");

  run = RunCli("diff " + File("p"));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "code11.max_len: 48 -> 40\n");
  run = RunCli("--json diff " + File("p"));
  EXPECT_EQ(run.out,
            "{\"port\":3,\"changed\":true,\"settings\":[{\"name\":\"code11.max_len\","
            "\"device\":48,\"file\":40}]}\n");
  EXPECT_TRUE(SetBatches().empty()) << "diff sends nothing";

  run = RunCli("--json apply " + File("p"));
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "\"changed\":true")) << run.out;
  EXPECT_TRUE(Has(run.out, "\"status\":\"verified\"")) << run.out;
  EXPECT_EQ(SetBatches(), std::vector<std::string>{"QXT0415040=040;"});

  run = RunCli("--json apply " + File("p"));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Has(run.out, "\"changed\":false")) << run.out;
  EXPECT_EQ(SetBatches().size(), 1u) << "the second apply sends nothing";
}

// A profile naming three settings changes those three and leaves every other setting alone;
// a configuration file is accepted wherever a profile is.
TEST_F(CliProfile, AProfileOfThreeSettingsLeavesTheRestAlone) {
  ASSERT_TRUE(StartSim());
  ASSERT_EQ(RunCli("set code128.max_len=61 qr.enable=0").exitCode, 0);
  ASSERT_EQ(RunCli("read --profile " + File("before") + " --out " + File("before.cfg")).exitCode,
            0);
  std::ofstream(File("three")) << "# three settings\n\ncode39.enable = 0   # off\n"
                               << "code11.min_len=7\n  prefix.user_text = \"A\\tB\\x01\"\n";
  CliRun run = RunCli("apply " + File("three"));
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  ASSERT_EQ(RunCli("read --profile " + File("after")).exitCode, 0);

  std::istringstream before(ReadFile(File("before"))), after(ReadFile(File("after")));
  std::vector<std::string> changed;
  for (std::string a, b; std::getline(before, a) && std::getline(after, b);)
    if (a != b) changed.push_back(b);
  EXPECT_EQ(changed, (std::vector<std::string>{"code11.min_len = 7", "code39.enable = 0",
                                               "prefix.user_text = \"A\\tB\\x01\""}));

  // The configuration file read before: diff shows the way back.
  run = RunCli("diff " + File("before.cfg"));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Has(run.out, "code39.enable: 0 -> 1\n")) << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3);
}

// A setting the device acknowledges but does not keep is reported as such, and the exit says so.
TEST_F(CliProfile, ASettingThatDidNotTakeFailsTheApply) {
  ASSERT_TRUE(StartSim({"--fault", "forget:0415040"}));
  std::ofstream(File("p")) << "code11.max_len = 40\ncode11.min_len = 7\n";
  CliRun run = RunCli("apply " + File("p"));
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "code11.max_len: 48 -> 40 (did not take)")) << run.out;
  EXPECT_TRUE(Has(run.out, "code11.min_len: 4 -> 7 (verified)")) << run.out;
  run = RunCli("--json apply " + File("p"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Has(run.out, "\"status\":\"did not take\",\"read_back\":48")) << run.out;
}

// A refused batch: every setting in it is refused, the exit is 1 and the backup stays; the
// link is usable for a restore afterwards.
TEST_F(CliProfile, ARefusedApplyReportsEachSettingAndKeepsItsBackup) {
  ASSERT_TRUE(StartSim({"--fault", "nak"}));
  std::ofstream(File("p")) << "code11.max_len = 40\n";
  CliRun run = RunCli("--json apply " + File("p"));
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(Has(run.out, "\"status\":\"refused\"")) << run.out;
  EXPECT_EQ(Backups().size(), 1u);
  ASSERT_EQ(sim_.Command("fault none"), "ok");
  EXPECT_EQ(RunCli("restore").exitCode, 0);
}

// A device that hangs up after acknowledging, while its settings are read back: they are
// reported as not read back, the exit is 1, the backup stays and the link serves a restore.
TEST_F(CliProfile, AHangUpDuringTheReadBackLeavesTheLinkUsableForRestore) {
  // A full read of the simulator's defaults sends some 1250 bytes; the hang-up falls after it,
  // into the read-back.
  ASSERT_TRUE(StartSim({"--fault", "hangup:1450"}));
  std::ofstream(File("p")) << "code11.max_len = 40\n";
  CliRun run = RunCli("apply " + File("p"));
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "code11.max_len: 48 -> 40 (not read back)")) << run.out << run.err;
  EXPECT_EQ(Backups().size(), 1u);
  run = RunCli("restore");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "code11.max_len: 40 -> 48 (verified)")) << run.out;
}

// Every save path keeps the device's configuration first, and restore brings the device back
// byte for byte. Only the newest 20 backups stay.
TEST_F(CliProfile, EverySaveTakesABackupAndRestoreBringsTheDeviceBack) {
  ASSERT_TRUE(StartSim({"--serial-number", "SN/42"}));
  ASSERT_EQ(RunCli("read --out " + File("original.cfg")).exitCode, 0);
  ASSERT_EQ(RunCli("set code128.max_len=61").exitCode, 0);
  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(ReadFile(Backups()[0]), ReadFile(File("original.cfg"))) << "the device as read";
  EXPECT_EQ(Backups()[0].parent_path().filename(), "SN_42");

  std::ofstream(File("p")) << "code39.enable = 0\ncode11.max_len = 40\n";
  ASSERT_EQ(RunCli("apply " + File("p")).exitCode, 0);
  ASSERT_EQ(RunCli("write " + File("original.cfg")).exitCode, 0);
  ASSERT_EQ(RunCli("apply " + File("p")).exitCode, 0);
  ASSERT_EQ(Backups().size(), 4u);
  EXPECT_EQ(RunCli("apply " + File("p")).exitCode, 0);
  EXPECT_EQ(Backups().size(), 4u) << "nothing sent, no backup";

  CliRun run = RunCli("--json backups");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Has(run.out, "\"device\":\"SN_42\"")) << run.out;
  EXPECT_TRUE(Has(run.out, "\"differ\":2}]")) << "the oldest lacks both changes: " << run.out;

  // The newest backup was taken by the last apply, of the original the write had put back.
  run = RunCli("restore");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  ASSERT_EQ(RunCli("read --out " + File("restored.cfg")).exitCode, 0);
  EXPECT_EQ(ReadFile(File("restored.cfg")), ReadFile(File("original.cfg")));
  EXPECT_EQ(Backups().size(), 5u) << "restore is a save: a backup first";

  // Older backups than any of these: the oldest go once there are more than 20.
  const fs::path folder = Backups()[0].parent_path();
  for (int i = 10; i < 30; ++i)
    std::ofstream(folder / ("2000-01-01T00-00-" + std::to_string(i) + ".000Z.cfg")) << "old";
  ASSERT_EQ(RunCli("set code128.max_len=70").exitCode, 0);
  EXPECT_FALSE(fs::exists(folder / "2000-01-01T00-00-15.000Z.cfg"));
  EXPECT_TRUE(fs::exists(folder / "2000-01-01T00-00-16.000Z.cfg"));
  EXPECT_EQ(Backups().size(), 20u) << "newest 20 kept";
}

// Bad profile lines stop the command before the device is touched: exit 2, the line and why.
TEST_F(CliProfile, BadProfileLinesExitTwoNamingTheLine) {
  ASSERT_TRUE(StartSim());
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"# ok\ncode11.max_len = 40\nno_such.setting = 1\n", "line 3: unknown setting"},
      {"code11.max_len = 128\n", "line 1: code11.max_len must be 0..127, not 128"},
      {"prefix.user_text = \"open\n", "line 1: prefix.user_text: the text has no closing"},
      {"prefix.user_text = plain\n", "line 1: prefix.user_text: a text must stand in double"},
      {"\ncode11.max_len = 40\ncode11.max_len = 41\n", "line 3: code11.max_len is already set"},
      {"code11.max_len 40\n", "line 1: expected name = value"},
      {"device.firmware_version = \"1\"\n", "line 1: device.firmware_version has no setting"},
      {"interface.baud = 9600\n", "line 1: interface.baud changes the link"},
  };
  for (const Case& c : cases) {
    std::ofstream(File("bad")) << c.text;
    for (const char* command : {"diff ", "apply ", "write ", "restore "}) {
      const CliRun run = RunCli(command + File("bad"));
      EXPECT_EQ(run.exitCode, 2) << command << c.text;
      EXPECT_TRUE(Has(run.err, c.reason)) << run.err;
    }
  }
  EXPECT_TRUE(Record().empty()) << "no device was asked anything";
}

// A backup that cannot be written stops the save; --no-backup saves without one.
TEST_F(CliProfile, NoBackupNoSaveUnlessAskedFor) {
  ASSERT_TRUE(StartSim());
  std::ofstream(File("p")) << "code11.max_len = 40\n";
  std::ofstream(File("state-is-a-file")) << "x";
  const std::string env = "XDG_STATE_HOME=" + File("state-is-a-file") + " ";
  for (const char* command : {"apply ", "set code11.max_len=40 ", "write "}) {
    const std::string args = command + std::string(command[0] == 's' ? "" : File("p"));
    CliRun run = RunCli(args, {}, env);
    EXPECT_EQ(run.exitCode, 1) << args;
    EXPECT_TRUE(Has(run.err, "no backup, so nothing was sent")) << run.err;
  }
  EXPECT_TRUE(SetBatches().empty());
  CliRun run = RunCli("apply --no-backup " + File("p"), {}, env);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(SetBatches().size(), 1u);
}

}  // namespace
