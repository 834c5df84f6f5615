// The port scan against simulated scanners on pseudo-terminals: one at 9600 with two stop bits,
// one at 115200 with one, one that answers at any rate, a port that never answers and a port
// held by another program.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "link/discovery/blocking_scan_owner.h"
#include "link/discovery/device_select_model.h"
#include "link/discovery/scan_table.h"
#include "link/discovery/session_connect.h"
#include "platform/clock.h"
#include "platform/port_registry.h"
#include "platform/serial_device.h"
#include "support/private_com_dir.h"
#include "support/sim_ports.h"

namespace {

using devlink::SerialSettings;

constexpr int kSlowPort = 1;    // 9600, two stop bits
constexpr int kFastPort = 2;    // 115200, one stop bit
constexpr int kSilentPort = 3;  // never answers
constexpr int kHeldPort = 4;    // opened by someone else
constexpr int kAnyRatePort = 5;

int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

class DiscoveryWithSims : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sims_ = new testsupport::SimPorts;
    auto start = [](int port, std::vector<std::string> extra) { return sims_->Start(port, extra); };
    ok_ = start(kSlowPort, {"--line", "9600,8,N,2"}) &&
          start(kFastPort, {"--line", "115200,8,N,1"}) &&
          start(kSilentPort, {"--fault", "silent"}) && start(kHeldPort, {}) &&
          start(kAnyRatePort, {});
    held_ = new platform::SerialDevice;
    ok_ = ok_ && held_->Open(platform::DevicePathForPort(kHeldPort), platform::LineSettings{});
  }
  static void TearDownTestSuite() {
    delete held_;
    delete sims_;
  }
  void SetUp() override {
    ASSERT_TRUE(ok_) << "simulators did not start";
    table_.SetScanOwner(&owner_);
  }

  static inline testsupport::SimPorts* sims_ = nullptr;
  static inline platform::SerialDevice* held_ = nullptr;
  static inline bool ok_ = false;

  discovery::BlockingScanOwner owner_;
  discovery::ScanTable table_;
};

bool Is(const SerialSettings& s, int port, int baud, int stopBits) {
  return s.useSerial == 1 && s.port == port && s.baud == baud && s.dataBits == 8 &&
         s.stopBits == stopBits && s.parity == 0;
}

TEST_F(DiscoveryWithSims, EveryDeviceIsFoundOnceAtItsOwnSettingsInTableOrder) {
  // Two rates and both stop-bit counts keep the search short; the order is the full search's.
  const discovery::ScanLists lists{{115200, 9600}, {8}, {1, 2}, {0}};
  for (int port : {kSlowPort, kFastPort, kSilentPort, kHeldPort, kAnyRatePort}) {
    ASSERT_TRUE(table_.AddScanJob(port, lists));
  }
  ASSERT_TRUE(table_.StartScan());
  std::vector<double> progress;
  owner_.RunToEnd(table_, [&] {
    progress.push_back(table_.ScanProgress());
    return true;
  });

  ASSERT_EQ(table_.FoundCount(), 3);
  // The fast device answers first, but the list follows the table.
  EXPECT_TRUE(Is(*table_.GetFound(0), kSlowPort, 9600, 2));
  EXPECT_TRUE(Is(*table_.GetFound(1), kFastPort, 115200, 1));
  // Answering at every rate, it is taken at the first (fastest) one.
  EXPECT_TRUE(Is(*table_.GetFound(2), kAnyRatePort, 115200, 1));

  EXPECT_TRUE(table_.ScanFinished());
  ASSERT_FALSE(progress.empty());
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_DOUBLE_EQ(progress.back(), 100.0);
  EXPECT_EQ(table_.RunningWorkers(), 0);
}

TEST_F(DiscoveryWithSims, FixedBaudWithPortAutoSearchesEveryTestedPortAtThatBaud) {
  const std::vector<discovery::PortChoice> tested = discovery::TestedPortChoices();
  // The held port drops out of the tested list.
  ASSERT_EQ(tested.size(), 4u);

  discovery::DeviceSelectModel model;
  model.Open(tested);
  const discovery::ChoiceIndices portAutoAt9600{0, 6, 4, 0, 1};  // stop bits Auto
  ASSERT_EQ(model.SettingsOk(portAutoAt9600, table_, owner_),
            discovery::DeviceSelectModel::OkOutcome::kSearchStarted);
  owner_.RunToEnd(table_);
  model.RefreshSearch(table_);

  ASSERT_EQ(table_.JobCount(), 4);
  for (int i = 0; i < table_.JobCount(); ++i) {
    EXPECT_EQ(table_.Job(i).bauds, std::vector<int>{9600});
  }
  ASSERT_EQ(model.FoundLabels(), (std::vector<std::string>{"COM1", "COM5"}));
  EXPECT_TRUE(Is(*table_.GetFound(0), kSlowPort, 9600, 2));
  EXPECT_TRUE(Is(*table_.GetFound(1), kAnyRatePort, 9600, 1));
  ASSERT_TRUE(model.SearchOk(table_, 1));
  EXPECT_EQ(model.Result().port, kAnyRatePort);
  EXPECT_EQ(model.Result().baud, 9600);
}

TEST_F(DiscoveryWithSims, CancellingARunningScanEndsEveryWorkerWithinThreeSeconds) {
  const int threadsBefore = ThreadCount();
  for (int port : {kSilentPort, kSlowPort, kHeldPort, kAnyRatePort, kFastPort}) {
    // At 300 baud only the any-rate simulator answers: the other workers search on.
    ASSERT_TRUE(table_.AddScanJob(port, discovery::ScanLists{{300}, {}, {}, {}}));
  }
  ASSERT_TRUE(table_.StartScan());
  ASSERT_GT(table_.RunningWorkers(), 0);

  const uint64_t start = platform::MonotonicMs();
  table_.StopScan();
  EXPECT_LT(platform::MonotonicMs() - start, 3000u);
  EXPECT_EQ(table_.RunningWorkers(), 0);
  EXPECT_TRUE(table_.ScanFinished());
  EXPECT_EQ(ThreadCount(), threadsBefore);
}

// Chooses fixed settings, as the dialog does when the user presses OK, or cancels.
class FixedSelector : public devlink::ISettingsSelector {
 public:
  explicit FixedSelector(const SerialSettings* choice) : choice_(choice) {}
  bool SelectSettings(SerialSettings* settings) override {
    ++shown;
    if (choice_ == nullptr) return false;
    *settings = *choice_;
    return true;
  }
  int shown = 0;

 private:
  const SerialSettings* choice_;
};

TEST_F(DiscoveryWithSims, ConnectSetsTheLinkKindAndHandsTheLineToTheInterfaceBlock) {
  struct Case {
    int port;
    int baud;
    int stopBits;
    devlink::LinkKind kind;
  };
  for (const Case& c : {Case{kSlowPort, 9600, 2, devlink::kLinkRs232},
                        Case{kAnyRatePort, 38400, 1, devlink::kLinkUsbComEmulation}}) {
    devlink::CDeviceSession session;
    const SerialSettings choice{1, 0, c.port, c.baud, 8, c.stopBits, 0, 0};
    FixedSelector selector(&choice);
    std::vector<discovery::InterfaceLinkFields> written;
    auto toBlock = [&](const discovery::InterfaceLinkFields& f) { written.push_back(f); };
    ASSERT_EQ(discovery::ConnectSession(session, selector, toBlock), 1);
    EXPECT_EQ(session.Kind(), c.kind);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].linkKind, c.kind);
    EXPECT_TRUE(written[0].hasSerialLine);
    EXPECT_EQ(written[0].baud, c.baud);
    EXPECT_EQ(written[0].dataBits, 8);
    EXPECT_EQ(written[0].parity, 0);
    EXPECT_EQ(written[0].stopBits, c.stopBits);

    // Connected already: nothing is shown and nothing changes.
    EXPECT_EQ(discovery::ConnectSession(session, selector, toBlock), 0);
    EXPECT_EQ(selector.shown, 1);
    EXPECT_EQ(written.size(), 1u);
  }
}

TEST_F(DiscoveryWithSims, CancelledOrFailedConnectLeavesTheSessionUnconnected) {
  devlink::CDeviceSession session;
  FixedSelector cancelled(nullptr);
  int writes = 0;
  auto toBlock = [&](const discovery::InterfaceLinkFields&) { ++writes; };
  EXPECT_EQ(discovery::ConnectSession(session, cancelled, toBlock), 0);
  const SerialSettings held{1, 0, kHeldPort, 9600, 8, 1, 0, 0};
  FixedSelector heldPort(&held);
  EXPECT_EQ(discovery::ConnectSession(session, heldPort, toBlock), 0);
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(session.Link().IsOpen());
  EXPECT_EQ(session.Kind(), devlink::kLinkNotConnected);
  // The selector is not left attached: a plain open does not show it again.
  EXPECT_EQ(heldPort.shown, 1);
  EXPECT_EQ(session.Open(SerialSettings{1, 0, kSlowPort, 9600, 8, 2, 0, 0}), 1);
  EXPECT_EQ(heldPort.shown, 1);
}

}  // namespace
