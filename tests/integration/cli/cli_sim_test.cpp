// velcon-cli against scanner-sim: exit codes, output, and the time it takes to give up.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "support/private_com_dir.h"
#include "support/run_command.h"
#include "support/sim_process.h"

using testsupport::PrivateComDir;
using testsupport::SimProcess;

namespace {

using CliRun = testsupport::CommandRun;

// Runs velcon-cli with args (in the test's working folder), standard error dropped; env is an
// optional "NAME=value " prefix for the command.
CliRun RunCli(const std::string& args, const std::string& env = "") {
  return testsupport::RunCommand(env + testsupport::ProgramPath("velcon-cli") + " " + args);
}

class CliWithSim : public ::testing::Test {
 protected:
  PrivateComDir dir_;
};

}  // namespace

TEST_F(CliWithSim, ProbeExitsZeroWhenTheDeviceAnswers) {
  SimProcess sim;
  ASSERT_TRUE(sim.StartOnPort(dir_.Path(), 3));
  CliRun run = RunCli("--port 3 probe");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("COM3"), std::string::npos);

  run = RunCli("--port 3 --baud 115200 --line 8N2 --json probe");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.rfind("{\"ok\":true", 0), 0u) << run.out;
}

TEST_F(CliWithSim, ProbeExitsThreeForSilenceWithinTheTimeOutAndForNoPort) {
  SimProcess sim;
  ASSERT_TRUE(sim.StartOnPort(dir_.Path(), 3, {"--fault", "silent"}));
  CliRun run = RunCli("--port 3 probe");
  EXPECT_EQ(run.exitCode, 3);
  // 400 ms to swallow what was still coming, 500 ms for the answer, and start-up.
  EXPECT_LT(run.ms, 3000u);

  run = RunCli("--port 9 probe");
  EXPECT_EQ(run.exitCode, 3);
  run = RunCli("--usb --json probe");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.out.find("\"ok\":false"), std::string::npos);
}

TEST_F(CliWithSim, SendRawAndFramed) {
  SimProcess sim;
  ASSERT_TRUE(sim.StartOnPort(dir_.Path(), 3, {"--firmware", "FW-TEST-42"}));
  // The query "G" as a frame: the answer frame carries the firmware text.
  CliRun run = RunCli("--port 3 send --pack 3G");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("FW-TEST-42"), std::string::npos) << run.out;

  run = RunCli("--port 3 send --hex \"7E 00 00 02 33 47 89\"");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.rfind("02 00 ", 0), 0u) << run.out;

  run = RunCli("--port 3 --json send ?");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("\"answer\":\"21\""), std::string::npos) << run.out;
}

TEST_F(CliWithSim, ProbeOverTheDataPipe) {
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--xpipe", dir_.SocketPath()}));
  EXPECT_EQ(RunCli("--usb probe").exitCode, 0);
}

TEST_F(CliWithSim, DataPipeWorksWithALibraryOfOnlyTheFiveCalls) {
  // LD_LIBRARY_PATH puts a library without the wait extension in front of ours.
  const char* dir = std::getenv("VELCON_FIVE_CALL_XPIPE_DIR");
  ASSERT_NE(dir, nullptr);
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--xpipe", dir_.SocketPath(), "--firmware", "FW-PIPE-7"}));
  const std::string env = std::string("LD_LIBRARY_PATH=") + dir + " ";
  EXPECT_EQ(RunCli("--usb probe", env).exitCode, 0);
  const CliRun run = RunCli("--usb send --pack 3G", env);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("FW-PIPE-7"), std::string::npos) << run.out;
}

TEST_F(CliWithSim, SendWithoutAnAnswerFails) {
  SimProcess sim;
  ASSERT_TRUE(sim.StartOnPort(dir_.Path(), 3, {"--fault", "silent"}));
  EXPECT_EQ(RunCli("--port 3 send G").exitCode, 1);
}

TEST(Cli, UsageErrorsExitTwo) {
  const std::string cases[] = {
      "",
      "frobnicate",
      "--port 0 probe",
      "--port 257 probe",
      "--port x probe",
      "--baud 12x probe",
      "--line 9N1 probe",
      "--line 8X1 probe",
      "--line 8N3 probe",
      "--port 3 --usb probe",
      "--port",
      "--bogus probe",
      "probe extra",
      "send",
      "send --hex 3",
      "send --hex zz",
      "send --pack --hex \"" + std::string(2001 * 2, 'A').substr(0, 4002) + "\"",
  };
  for (const auto& args : cases) {
    EXPECT_EQ(RunCli(args).exitCode, 2) << args;
  }
  EXPECT_EQ(RunCli("--help").exitCode, 0);
}
