// The link and transport over pseudo-terminals whose device side the test plays itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "link/command_transport.h"
#include "link/device_link.h"
#include "link/port_list.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "support/pty_peer.h"

using testsupport::AnswerProbe;
using testsupport::PtyPeer;

namespace fs = std::filesystem;

namespace {

class SerialLink : public ::testing::Test {
 protected:
  // Points VELCON_COM_DIR at a per-process folder; the peers, the symlink and the removals below
  // all work on comN entries inside it, so ports appear and vanish under the test's control.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velcon-link-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ::setenv("VELCON_COM_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("VELCON_COM_DIR");
    fs::remove_all(dir_);
  }
  // Settings for one port, defaulting to 9600 baud and one stop bit.
  devlink::SerialSettings On(int port, int baud = 9600, int stopBits = 1) {
    devlink::SerialSettings s;
    s.port = port;
    s.baud = baud;
    s.stopBits = stopBits;
    return s;
  }
  fs::path dir_;
};

// Stands in for the settings dialog: it counts each call in shown, copies choice into the caller's
// settings only when ok is true, and returns ok as accept or cancel.
class FixedSelector : public devlink::ISettingsSelector {
 public:
  bool SelectSettings(devlink::SerialSettings* settings) override {
    ++shown;
    if (ok) *settings = choice;
    return ok;
  }
  bool ok = true;
  int shown = 0;
  devlink::SerialSettings choice;
};

}  // namespace

TEST_F(SerialLink, PortNumberDecidesRs232OrUsbComEmulation) {
  // Ports 1 and 2 are expected as plain RS-232 and ports from 3 up as USB COM emulation; Close
  // clears the flag again.
  for (int port : {1, 2, 3, 17}) {
    SCOPED_TRACE(port);
    PtyPeer peer(dir_, port);
    ASSERT_TRUE(peer.Ok());
    devlink::CDeviceLink link;
    link.SetSettings(On(port, 115200, 2));
    ASSERT_EQ(link.Open(), 1);
    EXPECT_TRUE(link.SerialOpen());
    EXPECT_FALSE(link.PipeOpen());
    EXPECT_EQ(link.UsbComEmulation(), port >= 3);
    EXPECT_EQ(link.InForce().baud, 115200);
    EXPECT_EQ(link.InForce().stopBits, 2);
    // What the device side sees of the line.
    EXPECT_EQ(peer.HostBaud(), 115200);
    EXPECT_EQ(link.Port().ReadBack().stopBits, 2);
    EXPECT_EQ(link.Close(), 1);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.UsbComEmulation());
  }
}

TEST_F(SerialLink, MissingPortWithoutPipeFailsAndLeavesNothingOpen) {
  devlink::CDeviceLink link;
  link.SetSettings(On(9));
  // No peer exists for port 9, so Open fails, the settings in force stay at the default 9600, and
  // reads and writes return 0.
  EXPECT_EQ(link.Open(), 0);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.InForce().baud, 9600);
  uint8_t b = '?';
  EXPECT_EQ(link.Write(&b, 1), 0);
  EXPECT_EQ(link.Read(&b, 1), 0);
}

TEST_F(SerialLink, SelectorCancelKeepsTheLinkAndUnchangedSettingsKeepThePortOpen) {
  PtyPeer peer(dir_, 3);
  ASSERT_TRUE(peer.Ok());
  devlink::CDeviceLink link;
  link.SetSettings(On(3));
  ASSERT_EQ(link.Open(), 1);

  FixedSelector selector;
  link.AttachSelector(&selector);
  selector.ok = false;
  // A cancelled selector makes Open return 0 but leaves the already open link open.
  EXPECT_EQ(link.Open(), 0);
  EXPECT_TRUE(link.IsOpen());

  // Bytes waiting in the driver survive only if the port is not closed and opened again.
  peer.Send({'k', 'e', 'e', 'p'});
  // Waiting until the bytes are readable puts them in the driver before the second Open, so
  // reading them afterwards shows an unchanged choice did not reopen the port.
  ASSERT_EQ(link.WaitReadable(5000), devlink::WaitResult::kReady);
  selector.ok = true;
  selector.choice = On(3);
  EXPECT_EQ(link.Open(), 1);
  uint8_t buf[8] = {};
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  EXPECT_EQ(transport.ReadExact(buf, 4, 1000, 0), 4);

  // A changed choice reopens at the new settings.
  selector.choice = On(3, 19200);
  EXPECT_EQ(link.Open(), 1);
  EXPECT_EQ(link.GetSettings().baud, 19200);
  EXPECT_EQ(peer.HostBaud(), 19200);
}

TEST_F(SerialLink, HandshakeOverThePort) {
  PtyPeer peer(dir_, 4, AnswerProbe);
  ASSERT_TRUE(peer.Ok());
  devlink::CDeviceLink link;
  link.SetSettings(On(4));
  ASSERT_EQ(link.Open(), 1);
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  EXPECT_EQ(transport.Handshake(0), 1);
  EXPECT_EQ(peer.Received(), std::vector<uint8_t>{'?'});
}

TEST_F(SerialLink, HangUpMidAnswerReturnsTheShortCountAndTheNextOpenWorks) {
  // The device answers any write with two bytes and then hangs up from inside its reaction, in the
  // middle of the answer.
  auto peer = std::make_unique<PtyPeer>(dir_, 3, [](PtyPeer& p, const std::vector<uint8_t>&) {
    p.Send({0x02, 0x00});
    p.HangUpFromReaction();
  });
  ASSERT_TRUE(peer->Ok());
  devlink::CDeviceLink link;
  link.SetSettings(On(3));
  ASSERT_EQ(link.Open(), 1);
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  uint8_t buf[16] = {'G'};
  ASSERT_EQ(transport.WriteBytes(buf, 1, 0), 1);
  const uint64_t start = platform::MonotonicMs();
  const int got = transport.ReadExact(buf, 16, 5000, 0);
  EXPECT_LE(got, 2);  // what the device sent before it went, if the driver kept it
  EXPECT_LT(platform::MonotonicMs() - start, 4000u);  // the hang-up ends the wait
  // After the hang-up the line is dead, so the probe fails, yet Close still reports success.
  EXPECT_EQ(transport.Handshake(0), 0);
  EXPECT_EQ(link.Close(), 1);

  // A fresh peer on the same port number shows the same link object can open and probe again after
  // a hang-up.
  peer = std::make_unique<PtyPeer>(dir_, 3, AnswerProbe);
  ASSERT_TRUE(peer->Ok());
  ASSERT_EQ(link.Open(), 1);
  EXPECT_EQ(transport.Handshake(0), 1);
}

TEST_F(SerialLink, EnumerateAndTestDropsMissingAndHeldPorts) {
  // Ports 1, 3 and 5 have peers and com4 points nowhere, so plain enumeration lists four names
  // without opening any of them.
  PtyPeer free1(dir_, 1), held(dir_, 3), free5(dir_, 5);
  ASSERT_TRUE(free1.Ok() && held.Ok() && free5.Ok());
  fs::create_symlink("/nonexistent/ttyX", dir_ / "com4");
  platform::SerialDevice other;  // another program holding COM3
  ASSERT_TRUE(other.Open(held.SlavePath(), platform::LineSettings{}));

  devlink::CPortList list;
  list.Enumerate();
  EXPECT_EQ(list.PortCount(), 4);
  // Counts this process's open file descriptors through /proc/self/fd.
  const auto openFiles = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  const auto filesBefore = openFiles();
  list.EnumerateAndTest();
  EXPECT_EQ(openFiles(), filesBefore);  // failed and tested opens leave nothing open
  // com4 cannot be opened and com3 is held by the other device, leaving ports 1 and 5; because
  // ports remain, the eleven baud rates are offered.
  ASSERT_EQ(list.PortCount(), 2);
  EXPECT_EQ(list.GetPort(0), 1);
  EXPECT_EQ(list.GetPort(1), 5);
  EXPECT_EQ(list.BaudCount(), 11);

  // The tested ports were closed again: they open now.
  devlink::CDeviceLink link;
  link.SetSettings(On(5));
  EXPECT_EQ(link.Open(), 1);
  link.Close();
  fs::remove(dir_ / "com1");
  fs::remove(dir_ / "com5");
  fs::remove(dir_ / "com4");
  // Only the held com3 is left, and it fails the test open, so both the port list and the baud
  // table end up empty.
  list.EnumerateAndTest();
  EXPECT_EQ(list.PortCount(), 0);
  EXPECT_EQ(list.BaudCount(), 0);
}
