// velcon-cli scan and --port auto against simulated scanners.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "integration/discovery/cli_run.h"
#include "support/private_com_dir.h"
#include "support/sim_ports.h"

namespace {

// The three simulators are shared by every test: COM1 answers only at 9600 8N2, COM2 only at
// 115200 8N1, and COM3 never answers.
class ScanCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sims_ = new testsupport::SimPorts;
    auto start = [](int port, std::vector<std::string> extra) { return sims_->Start(port, extra); };
    // The && chain stops at the first simulator that fails to start, and ok_ records the failure.
    ok_ = start(1, {"--line", "9600,8,N,2"}) && start(2, {"--line", "115200,8,N,1"}) &&
          start(3, {"--fault", "silent"});
  }
  static void TearDownTestSuite() { delete sims_; }
  // Each test fails here on its own when the suite setup failed, because SetUpTestSuite cannot
  // stop the tests itself.
  void SetUp() override { ASSERT_TRUE(ok_) << "simulators did not start"; }

  static inline testsupport::SimPorts* sims_ = nullptr;
  static inline bool ok_ = false;
};

TEST_F(ScanCommand, ListsEveryDeviceFoundWithItsLine) {
  // Stop bits searched, the rest fixed: the 115200 device stays silent at 9600.
  CliRun run = RunCli("scan --baud 9600 --data-bits 8 --parity N");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out, "COM1 9600 8N2\n");

  // With the port and the whole line fixed there is one combination to try, so tries is 1.
  run = RunCli("--json scan --port 2 --baud 115200 --data-bits 8 --parity N --stop-bits 1");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "{\"ok\":true,\"searched\":\"COM2\",\"devices\":[{\"port\":2,\"baud\":115200,"
            "\"data_bits\":8,\"parity\":\"N\",\"stop_bits\":1,\"tries\":1}]}\n");
}

TEST_F(ScanCommand, NothingFoundExitsThreeAndBadValuesAreUsageErrors) {
  // COM3 is silent, so nothing is found and the exit code is 3.
  CliRun run = RunCli("--json scan --port 3 --baud 115200 --data-bits 8 --parity N");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.out.find("\"ok\":false"), std::string::npos) << run.out;
  // Each bad option value exits 2 as a usage error before any port is searched.
  EXPECT_EQ(RunCli("scan --baud 12345").exitCode, 2);
  EXPECT_EQ(RunCli("scan --parity X").exitCode, 2);
  EXPECT_EQ(RunCli("scan --stop-bits").exitCode, 2);
  EXPECT_EQ(RunCli("--usb scan").exitCode, 2);
}

// The first device in port order answering at the given line is the one used.
TEST_F(ScanCommand, PortAutoFindsTheDeviceBeforeTheCommandRuns) {
  CliRun run = RunCli("--port auto --baud 9600 --line 8N2 probe");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("COM1 9600 8N2"), std::string::npos) << run.out;

  run = RunCli("--port auto --baud 115200 --line 8N1 probe");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("COM2 115200 8N1"), std::string::npos) << run.out;

  // No simulator here answers at 300 baud, so --port auto fails with the same exit code 3 as an
  // empty scan.
  EXPECT_EQ(RunCli("--port auto --baud 300 --line 8N1 probe").exitCode, 3);
}

}  // namespace
