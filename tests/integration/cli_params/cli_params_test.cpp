// velcon-cli read, set, write, params and defaults against scanner-sim: output and exit codes.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "integration/cli_params/cli_run.h"
#include "params/config_file.h"
#include "support/sim_fixture.h"

namespace {

using cli_test::CliRun;
using cli_test::RunCli;

// Plain substring test used by every check on output text.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CliParams : public testsupport::SimFixture {
 protected:
  // A path for name inside the fixture's folder.
  std::string File(const char* name) const { return (dir_ / name).string(); }
};

TEST_F(CliParams, ReadPrintsOneFlatJsonObjectAndKeepsAFile) {
  ASSERT_TRUE(StartSim({"--firmware", "FW-CLI-7", "--esn", "ESN-CLI"}));
  CliRun run = RunCli("--json read --out " + File("config"));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // The output starts with "{", has no second "{" and no newline other than the last character,
  // which makes it one flat object on one line.
  ASSERT_EQ(run.out.find('{'), 0u) << run.out;
  EXPECT_EQ(run.out.find('{', 1), std::string::npos) << "one flat object";
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line";
  EXPECT_TRUE(Has(run.out, "\"device.firmware_version\":\"FW-CLI-7\"")) << run.out;
  EXPECT_TRUE(Has(run.out, "\"device.esn\":\"ESN-CLI\""));
  EXPECT_TRUE(Has(run.out, "\"code128.max_len\":"));
  // The kept file always has the fixed configuration size.
  EXPECT_EQ(std::filesystem::file_size(File("config")), params::kConfigFileSize);

  run = RunCli("read");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Has(run.out, "device.firmware_version = \"FW-CLI-7\"")) << run.out;
}

TEST_F(CliParams, SetChangesTheDeviceAndRefusesBadInputBeforeSending) {
  ASSERT_TRUE(StartSim());
  CliRun run = RunCli("set code128.max_len=61 code39.enable=1");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "Save Successfully!"));
  run = RunCli("--json read");
  EXPECT_TRUE(Has(run.out, "\"code128.max_len\":61,")) << run.out;
  EXPECT_TRUE(Has(run.out, "\"code39.enable\":1,"));
  // Setting a value the device already has reports "No Change!".
  run = RunCli("set code128.max_len=61");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Has(run.out, "No Change!")) << run.out;

  // The limits are those of the forms: 127 on the 1D pages, 65535 on the 2D pages.
  EXPECT_EQ(RunCli("set code128.max_len=127 qr.max_len=65535").exitCode, 0);
  // Each bad command has to exit 2 and leave the recorded traffic unchanged. The cases are an
  // unknown field, values one above the limits, a batch in which one item is bad, which refuses
  // the whole batch, a factory field without --factory-data, a missing value, an unknown name, no
  // arguments and an unknown defaults kind.
  const size_t before = Record().size();
  for (const char* bad :
       {"set code128.colour=1", "set code128.max_len=128", "set qr.max_len=65536",
        "set code39.enable=1 itf.min_len=128", "set device.serial_number=SN1",
        "set code128.max_len", "set isbt128.enable=1", "set", "defaults reboot"}) {
    run = RunCli(bad);
    EXPECT_EQ(run.exitCode, 2) << bad << ": " << run.out;
  }
  EXPECT_EQ(Record().size(), before) << "nothing sent for a usage error";
  // The range error goes to standard error and names the allowed range.
  EXPECT_TRUE(Has(RunCli("set qr.max_len=65536").err, "0..65535"));

  run = RunCli("--factory-data set device.serial_number=SN-CLI-1");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // With --factory-data, exactly one copy of this frame is sent before the serial number is
  // written.
  EXPECT_EQ(Recorded("7E 00 00 08 7E 5A 71 4D 66 67 55 7E", 1).size(), 1u) << "unlock token";
  run = RunCli("--json read");
  EXPECT_TRUE(Has(run.out, "\"device.serial_number\":\"SN-CLI-1\"")) << run.out;
}

TEST_F(CliParams, RefusedAndUnansweredSavesFail) {
  ASSERT_TRUE(StartSim({"--fault", "nak"}));
  CliRun run = RunCli("--json set code128.max_len=62");
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(Has(run.out, "Save Failed!"));
  EXPECT_TRUE(Has(run.out, "\"ok\":false"));
  // The fault changes while the simulator runs; with no answer, read and set both exit 3.
  ASSERT_EQ(sim_.Command("fault silent"), "ok");
  EXPECT_EQ(RunCli("read").exitCode, 3);
  EXPECT_EQ(RunCli("set code128.max_len=62").exitCode, 3);
}

// A save that changes the interface updates an existing "./sysConf.txt" the way the window does
// (its language kept), so the next window start tries the rate the device speaks now. Where
// there is none, none is created.
TEST_F(CliParams, InterfaceChangeUpdatesAnExistingSysConfOnly) {
  ASSERT_TRUE(StartSim());
  const std::filesystem::path with = dir_ / "with", without = dir_ / "without";
  std::filesystem::create_directories(with);
  std::filesystem::create_directories(without);
  // RunCli's second argument is the working folder; only "with" holds a sysConf.txt, and it starts
  // at 9600.
  std::ofstream(with / "sysConf.txt") << "3;9600;8;1;0;:1;";

  CliRun run = RunCli("set interface.baud=19200", with);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  std::ifstream file(with / "sysConf.txt");
  // Only the rate field changes, from 9600 to 19200, and the rest of the file stays as it was.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "3;19200;8;1;0;:1;");

  // --baud 19200 is needed because the device speaks 19200 after the previous set; this sets it
  // back to 9600.
  run = RunCli("--baud 19200 set interface.baud=9600", without);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "sent ")) << run.out;
  EXPECT_FALSE(std::filesystem::exists(without / "sysConf.txt"));
}

// A read that left a query without a usable answer is a failure: the query is named, no file is
// kept unless --partial asks for one, and --json says the read is incomplete.
TEST_F(CliParams, AnIncompleteReadFailsAndKeepsNoFile) {
  ASSERT_TRUE(StartSim({"--fault", "stray:A02", "--fault", "mute:C130"}));
  CliRun run = RunCli("read --out " + File("config"));
  EXPECT_EQ(run.exitCode, 1) << run.out;
  // Standard error names the queries left without a usable answer, in the order shown.
  EXPECT_TRUE(Has(run.err, "C130 A02")) << run.err;
  EXPECT_FALSE(std::filesystem::exists(File("config")));

  run = RunCli("--json read");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Has(run.out, "\"complete\":false,\"unanswered\":[\"C130\",\"A02\"]")) << run.out;

  // --partial keeps a full-size file, but the read still counts as a failure.
  run = RunCli("read --out " + File("config") + " --partial");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(std::filesystem::file_size(File("config")), params::kConfigFileSize);

  // Clearing the faults makes the same read complete, with an empty unanswered list.
  ASSERT_EQ(sim_.Command("fault none"), "ok");
  run = RunCli("--json read");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Has(run.out, "\"complete\":true,\"unanswered\":[]")) << run.out;
}

TEST_F(CliParams, WriteSendsWhatTheFileChanges) {
  ASSERT_TRUE(StartSim());
  ASSERT_EQ(RunCli("set code128.max_len=50").exitCode, 0);
  ASSERT_EQ(RunCli("read --out " + File("config")).exitCode, 0);
  ASSERT_EQ(RunCli("set code128.max_len=70 qr.enable=0").exitCode, 0);
  // The file was read at max_len 50, so writing it back undoes the later change to 70.
  CliRun run = RunCli("write " + File("config"));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  run = RunCli("--json read");
  EXPECT_TRUE(Has(run.out, "\"code128.max_len\":50,")) << run.out;

  // A file far shorter than a configuration file; the error names the size expected, and nothing
  // is sent for it or for a missing file.
  std::ofstream(File("short"), std::ios::binary) << "1.00.00.001\x07";
  const size_t before = Record().size();
  run = RunCli("write " + File("short"));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(Has(run.err, "1127 bytes")) << run.err;
  EXPECT_EQ(RunCli("write " + File("missing")).exitCode, 2);
  EXPECT_EQ(Record().size(), before);
}

// The interface type is not asked of the device: the connection fills it with the link kind,
// COM3 being a USB com-port emulation (3). A file kept by read carries it, and setting the type
// the device already has sends nothing instead of a needless interface change.
TEST_F(CliParams, InterfaceTypeIsTheKindOfTheOpenLink) {
  ASSERT_TRUE(StartSim());
  CliRun run = RunCli("--json read --out " + File("config"));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "\"interface.type\":3,")) << run.out;
  std::ifstream file(File("config"), std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(file)), {});
  ASSERT_EQ(image.size(), params::kConfigFileSize);
  // Bytes 11 to 14 hold the interface type as a 4-byte value, low byte first: 3.
  EXPECT_EQ(image.substr(11, 4), std::string("\x03\0\0\0", 4)) << "block 188 slot 0";

  run = RunCli("set interface.type=3");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "No Change!")) << run.out;
  // No recorded line may contain this command, so nothing was sent for a type the link already
  // has.
  for (const std::string& line : Record()) EXPECT_EQ(line.find("1100060;"), std::string::npos);
}

TEST_F(CliParams, ParamsListsEveryNameAndDefaultsSendTheirCommand) {
  // Listing the parameters needs no device, so this runs before the simulator starts.
  CliRun run = RunCli("--json params");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Has(run.out,
                  "{\"name\":\"code128.max_len\",\"block\":179,\"slot\":5,"
                  "\"kind\":\"number\",\"range\":\"0..127\",\"written\":true}"))
      << run.out;
  run = RunCli("params");
  EXPECT_TRUE(Has(run.out, "interface.baud"));
  EXPECT_TRUE(Has(run.out, "qr.max_len                     182[12]  number  0..65535")) << run.out;

  // The simulator is started only for the defaults commands, each of which has to send its command
  // exactly once.
  ASSERT_TRUE(StartSim());
  run = RunCli("defaults factory");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Has(run.out, "Load factory's default config must reconnect the device!"));
  EXPECT_EQ(Recorded("qxt0001000;", 1).size(), 1u);
  EXPECT_EQ(RunCli("defaults save-user").exitCode, 0);
  EXPECT_EQ(Recorded("qxt0001150;", 1).size(), 1u);
}

}  // namespace
