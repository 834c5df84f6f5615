/*
 * Tests DeviceSelectModel against fake ports: restoring the last connection from its saved setting
 * string, switching between serial and data pipe modes, and running a scan through a
 * BlockingScanOwner whose jobs open FakePortLink objects.
 */
#include "link/discovery/device_select_model.h"

#include <gtest/gtest.h>

#include "link/discovery/blocking_scan_owner.h"
#include "unit/discovery/fake_ports.h"

namespace {

using discovery::ChoiceIndices;
using discovery::DeviceSelectModel;
using Outcome = DeviceSelectModel::OkOutcome;

const std::vector<discovery::PortChoice> kPorts{{1, "COM1"}, {3, "COM3"}, {8, "COM8"}};

class DeviceSelectModelTest : public ::testing::Test {
 protected:
  DeviceSelectModelTest() {
    // Every link the scan table creates shares ports_, so a test can set which settings a port
    // answers and then inspect every open.
    table_.SetLinkFactory([this] { return std::make_unique<discoverytest::FakePortLink>(ports_); });
  }
  discoverytest::FakePorts ports_;
  discovery::BlockingScanOwner owner_;
  discovery::ScanTable table_;
};

TEST_F(DeviceSelectModelTest, RestoresTheLastSerialConnectionAndClosesWithAFixedChoice) {
  DeviceSelectModel model("0;9600;8;1;2;:0;");
  model.Open(kPorts);
  EXPECT_FALSE(model.UsbMode());
  EXPECT_TRUE(model.SerialRadioChecked());
  // The restored selection is COM1, 9600 baud, 8 data bits, 1 stop bit and Even parity.
  EXPECT_EQ(model.Selection(), (ChoiceIndices{1, 6, 4, 1, 3}));
  EXPECT_EQ(model.Lists().ports.size(), 4u);

  // A fixed choice closes at once: port index 2 is COM3, baud index 3 is 38400, data bits 3 is 7,
  // and parity index 2 (Odd) is stored as 1.
  ASSERT_EQ(model.SettingsOk({2, 3, 3, 2, 2}, table_, owner_), Outcome::kClose);
  const devlink::SerialSettings& r = model.Result();
  EXPECT_EQ(r.useSerial, 1);
  EXPECT_EQ(r.useDataPipe, 0);
  EXPECT_EQ(r.port, 3);
  EXPECT_EQ(r.baud, 38400);
  EXPECT_EQ(r.dataBits, 7);
  EXPECT_EQ(r.stopBits, 2);
  EXPECT_EQ(r.parity, 1);
}

TEST_F(DeviceSelectModelTest, DataPipeAtStartOpensInUsbModeAndOneClickSwitchesToSerial) {
  DeviceSelectModel model("1;9600;8;1;0;:0;");
  model.Open(kPorts);
  EXPECT_TRUE(model.UsbMode());
  EXPECT_TRUE(model.UsbRadioChecked());
  EXPECT_FALSE(model.ListsEnabled());
  EXPECT_FALSE(model.UsbClicked());
  // UsbClicked returns false while already in USB mode, whereas SerialPortsClicked switches to
  // serial and the result follows.
  ASSERT_TRUE(model.SerialPortsClicked());
  model.FillSettingsPage(kPorts);
  EXPECT_FALSE(model.UsbMode());
  EXPECT_TRUE(model.SerialRadioChecked());
  EXPECT_EQ(model.Result().useSerial, 1);
  EXPECT_EQ(model.Result().useDataPipe, 0);
}

TEST_F(DeviceSelectModelTest, NoTestedPortFallsBackToTheDataPipe) {
  DeviceSelectModel model("0;9600;8;1;2;:0;");
  model.Open({});
  EXPECT_TRUE(model.UsbMode());
  // With no ports only the data pipe is left, so OK with empty choices closes with useDataPipe
  // set.
  ASSERT_EQ(model.SettingsOk({}, table_, owner_), Outcome::kClose);
  EXPECT_EQ(model.Result().useSerial, 0);
  EXPECT_EQ(model.Result().useDataPipe, 1);
}

TEST_F(DeviceSelectModelTest, RememberedPortBeyondTheListShowsAutoAndForcesBaudAuto) {
  DeviceSelectModel model("3;9600;8;1;0;:0;");  // port entry 3 of two ports
  model.Open({{1, "COM1"}, {2, "COM2"}});
  EXPECT_EQ(model.Selection().port, 0);
  // Port Auto forces baud Auto, while a real port keeps baud index 6.
  EXPECT_EQ(model.PortChanged(0, 6), 0);
  EXPECT_EQ(model.PortChanged(2, 6), 6);
}

TEST_F(DeviceSelectModelTest, AutoPortWithFixedBaudSearchesEveryPortAtThatBaud) {
  // Only COM8 answers, and only at 19200, so of three jobs, one per port at baud index 4, exactly
  // one device is found.
  ports_.devices[8] = [](const devlink::SerialSettings& s) { return s.baud == 19200; };
  DeviceSelectModel model;
  model.Open(kPorts);
  ASSERT_EQ(model.SettingsOk({0, 4, 4, 1, 1}, table_, owner_), Outcome::kSearchStarted);
  EXPECT_EQ(model.CurrentPage(), DeviceSelectModel::Page::kSearch);
  owner_.RunToEnd(table_);
  EXPECT_FALSE(model.RefreshSearch(table_));

  ASSERT_EQ(table_.JobCount(), 3);
  for (const auto& s : ports_.opens) EXPECT_EQ(s.baud, 19200);
  // Progress counts tenths of a percent, so 1000 reads as 100.0%.
  EXPECT_EQ(model.ProgressPosition(), 1000);
  EXPECT_EQ(model.ProgressText(), "Progress: 100.0%");
  ASSERT_EQ(model.FoundLabels(), std::vector<std::string>{"COM8"});
  EXPECT_EQ(model.FoundBaudText(0), "19200");
  EXPECT_EQ(model.FoundBaudText(1), "");
  ASSERT_TRUE(model.SearchOk(table_, 0));
  EXPECT_EQ(model.Result().port, 8);
  EXPECT_EQ(model.Result().baud, 19200);
  EXPECT_EQ(model.Result().useSerial, 1);
}

// Auto data bits with a fixed port and baud searches the data bits instead of opening 4 bits.
TEST_F(DeviceSelectModelTest, AutoLineFormatWithFixedPortAndBaudSearchesIt) {
  // Only COM3 at 7 data bits answers, and every open must use at least 5 data bits.
  ports_.devices[3] = [](const devlink::SerialSettings& s) { return s.dataBits == 7; };
  DeviceSelectModel model;
  model.Open(kPorts);
  ASSERT_EQ(model.SettingsOk({2, 6, 0, 1, 1}, table_, owner_), Outcome::kSearchStarted);
  owner_.RunToEnd(table_);
  model.RefreshSearch(table_);
  // The fixed port COM3 gives a single job, which searches the line format at the fixed 9600 baud.
  ASSERT_EQ(table_.JobCount(), 1);
  for (const auto& s : ports_.opens) EXPECT_GE(s.dataBits, 5);
  ASSERT_TRUE(model.SearchOk(table_, 0));
  EXPECT_EQ(model.Result().dataBits, 7);
  EXPECT_EQ(model.Result().baud, 9600);
}

}  // namespace
