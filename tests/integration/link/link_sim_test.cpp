// The device link against scanner-sim over pseudo-terminals and the data-pipe socket.
#include <gtest/gtest.h>

#include "link/answer_frame.h"
#include "link/command_transport.h"
#include "link/device_session.h"
#include "link/frames.h"
#include "link/port_list.h"
#include "platform/clock.h"
#include "support/private_com_dir.h"
#include "support/sim_process.h"

using testsupport::PrivateComDir;
using testsupport::SimProcess;

namespace {

// Only port, baud and stop bits are set; every other field keeps the SerialSettings default.
devlink::SerialSettings Serial(int port, int baud = 9600, int stopBits = 1) {
  devlink::SerialSettings s;
  s.port = port;
  s.baud = baud;
  s.stopBits = stopBits;
  return s;
}

// PrivateComDir gives each test its own com<N> directory, socket path and state folder, and
// restores the environment afterwards.
class LinkWithSim : public ::testing::Test {
 protected:
  PrivateComDir dir_;
};

// Opens the port again until it works: after a hang-up the simulator may need a moment to offer
// its pseudo-terminal again.
bool ReopenWithin(SimProcess& sim, devlink::CDeviceSession& session,
                  const devlink::SerialSettings& s, int ms) {
  // The deadline uses the monotonic clock, so changes to the wall clock cannot shorten or stretch
  // it.
  const uint64_t until = platform::MonotonicMs() + static_cast<uint64_t>(ms);
  // The loop always makes at least one try, even when ms is 0. It closes before each open so no
  // half-open session remains. It ends early once the simulator has exited, because WaitEnded
  // returns true then.
  do {
    session.Close();
    if (session.Open(s) && session.Transport().Handshake(0)) return true;
  } while (!sim.WaitEnded(20) && platform::MonotonicMs() < until);
  return false;
}

}  // namespace

TEST_F(LinkWithSim, OpensAtTheRequestedSettingsAndAWrongBaudOrStopBitsFails) {
  SimProcess sim;
  ASSERT_TRUE(sim.StartOnPort(dir_.Path(), 3, {"--line", "115200,8,N,2"}));
  devlink::CDeviceSession session;
  // The division is integer, so 57600 / 115200 is 0 and the timeout is 300.
  session.Transport().SetTimeout(57600 / 115200 + 300);

  ASSERT_EQ(session.Open(Serial(3, 115200, 2)), 1);
  EXPECT_EQ(session.Transport().Handshake(0), 1);
  EXPECT_EQ(session.Link().InForce().baud, 115200);
  EXPECT_EQ(session.Link().InForce().stopBits, 2);

  // A wrong baud or stop-bit count still opens the existing port (Open returns 1). Only the
  // handshake shows the mismatch by returning 0.
  for (auto wrong : {Serial(3, 9600, 2), Serial(3, 115200, 1)}) {
    SCOPED_TRACE(wrong.baud);
    session.Close();
    ASSERT_EQ(session.Open(wrong), 1);
    EXPECT_EQ(session.Transport().Handshake(0), 0);
  }
}

// Port 1 is taken as RS-232 and port 3 as USB COM emulation; Close puts Kind back to not
// connected.
TEST_F(LinkWithSim, PortThreeAndAboveIsUsbComEmulation) {
  SimProcess one, three;
  ASSERT_TRUE(one.StartOnPort(dir_.Path(), 1));
  ASSERT_TRUE(three.StartOnPort(dir_.Path(), 3));
  devlink::CDeviceSession session;
  ASSERT_EQ(session.Open(Serial(1)), 1);
  EXPECT_EQ(session.Kind(), devlink::kLinkRs232);
  EXPECT_FALSE(session.Link().UsbComEmulation());
  EXPECT_EQ(session.CheckConnection(nullptr), 1);
  session.Close();
  EXPECT_EQ(session.Kind(), devlink::kLinkNotConnected);
  ASSERT_EQ(session.Open(Serial(3)), 1);
  EXPECT_EQ(session.Kind(), devlink::kLinkUsbComEmulation);
  EXPECT_TRUE(session.Link().UsbComEmulation());
  EXPECT_EQ(session.CheckConnection(nullptr), 1);
}

TEST_F(LinkWithSim, EnumerateAndTestDropsMissingAndHeldPorts) {
  SimProcess a, b, c;
  ASSERT_TRUE(a.StartOnPort(dir_.Path(), 2));
  ASSERT_TRUE(b.StartOnPort(dir_.Path(), 3));
  ASSERT_TRUE(c.StartOnPort(dir_.Path(), 5));
  // A dangling com4 link makes the port appear to exist but fail to open.
  std::filesystem::create_symlink("/dev/velcon-no-such-tty", dir_.Path() / "com4");

  // The holder keeps COM3 open, so only ports 2 and 5 survive the test. They come back in
  // ascending order, with GetPort returning the number and optionally the name.
  devlink::CDeviceLink holder;  // another program holding COM3
  holder.SetSettings(Serial(3));
  ASSERT_EQ(holder.Open(), 1);

  devlink::CPortList list;
  list.EnumerateAndTest();
  ASSERT_EQ(list.PortCount(), 2);
  std::string name;
  EXPECT_EQ(list.GetPort(0, &name), 2);
  EXPECT_EQ(name, "COM2");
  EXPECT_EQ(list.GetPort(1), 5);
  EXPECT_EQ(list.BaudCount(), 11);
}

TEST_F(LinkWithSim, MissingPortFallsBackToTheDataPipe) {
  SimProcess sim;
  // Only the socket is served and there is no com7 link, so port 7 can be reached only through the
  // pipe fallback.
  ASSERT_TRUE(sim.Start({"--xpipe", dir_.SocketPath()}));
  devlink::SerialSettings s = Serial(7);
  s.useDataPipe = 1;
  devlink::CDeviceSession session;
  ASSERT_EQ(session.Open(s), 1);
  EXPECT_TRUE(session.Link().PipeOpen());
  EXPECT_FALSE(session.Link().SerialOpen());
  EXPECT_EQ(session.Kind(), devlink::kLinkUsbDataPipe);
  EXPECT_EQ(session.CheckConnection(nullptr), 1);

  // The query "G" over the pipe gives an answer frame.
  const auto query = devlink::BuildQueryFrame("G");
  // The query frame for "G" is 7 bytes, and WriteBytes returns the count it wrote.
  ASSERT_EQ(session.Transport().WriteBytes(query.data(), static_cast<int>(query.size()), 0), 7);
  devlink::AnswerArea area;
  EXPECT_EQ(devlink::ReceiveAnswerFrame(session.Transport(), area, 0), devlink::AnswerResult::kOk);
  EXPECT_GT(area.payloadLength(), 1);
  EXPECT_EQ(session.Close(), 1);

  // Without use data pipe the missing port is just a failure.
  EXPECT_EQ(session.Open(Serial(7)), 0);
  EXPECT_EQ(session.Kind(), devlink::kLinkNotConnected);
}

TEST_F(LinkWithSim, ReadExactStopsAtTheCountThenAtInactivity) {
  SimProcess sim;
  ASSERT_TRUE(sim.StartOnPort(dir_.Path(), 3, {"--firmware", "V1.6.2-SIM"}));
  devlink::CDeviceSession session;
  ASSERT_EQ(session.Open(Serial(3, 115200)), 1);
  auto& transport = session.Transport();
  const auto query = devlink::BuildQueryFrame("G");
  ASSERT_EQ(transport.WriteBytes(query.data(), static_cast<int>(query.size()), 0), 7);
  uint8_t header[4] = {};
  // The 4-byte header is 0x02, 0x00, then the body length in big-endian order: bytes 0x01 0x2C
  // give 1 × 256 + 44 = 300.
  ASSERT_EQ(transport.ReadExact(header, 4, 1000, 0), 4);
  EXPECT_EQ(header[0], 0x02);
  EXPECT_EQ(header[1], 0x00);
  const int len = header[2] * 256 + header[3];
  // The buffer is 64 bytes larger than the answer, so the read cannot end by count.
  std::vector<uint8_t> rest(static_cast<size_t>(len) + 64);
  // More asked than the device sends: the read ends after the inactivity time with the rest.
  EXPECT_EQ(transport.ReadExact(rest.data(), static_cast<int>(rest.size()), 300, 0), len + 1);
  const std::string text(rest.begin(), rest.begin() + len);
  EXPECT_NE(text.find("V1.6.2-SIM"), std::string::npos) << text;
}

TEST_F(LinkWithSim, FaultyDevicesGetRejectedAnswersNeverAHang) {
  struct Case {
    const char* fault;
    devlink::AnswerResult result;
  };
  // silent must give kNoAnswer and truncate must give kShortBody. Garbage is only required not to
  // be accepted.
  const Case cases[] = {
      {"silent", devlink::AnswerResult::kNoAnswer},
      {"garbage", devlink::AnswerResult::kBadHeader},
      {"truncate", devlink::AnswerResult::kShortBody},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    SimProcess sim;
    ASSERT_TRUE(sim.StartOnPort(dir_.Path(), 3, {"--fault", c.fault}));
    devlink::CDeviceSession session;
    ASSERT_EQ(session.Open(Serial(3)), 1);
    const auto query = devlink::BuildQueryFrame("G");
    ASSERT_EQ(session.Transport().WriteBytes(query.data(), static_cast<int>(query.size()), 0), 7);
    devlink::AnswerArea area;
    const auto result = devlink::ReceiveAnswerFrame(session.Transport(), area, 0);
    // Garbage may by chance start like a header; what matters is that nothing is accepted.
    if (c.result == devlink::AnswerResult::kBadHeader) {
      EXPECT_NE(result, devlink::AnswerResult::kOk);
    } else {
      EXPECT_EQ(result, c.result);
    }
    // After any of the faults, CheckConnection reports the device as not reachable.
    EXPECT_EQ(session.CheckConnection(nullptr), 0);
  }
}

TEST_F(LinkWithSim, HangUpMidExchangeReturnsShortAndTheNextOpenWorks) {
  SimProcess sim;
  // The answer frame of "G" is longer than 3 bytes: the device goes in the middle of it.
  ASSERT_TRUE(sim.StartOnPort(dir_.Path(), 3, {"--fault", "hangup:3"}));
  devlink::CDeviceSession session;
  ASSERT_EQ(session.Open(Serial(3)), 1);
  const auto query = devlink::BuildQueryFrame("G");
  ASSERT_EQ(session.Transport().WriteBytes(query.data(), static_cast<int>(query.size()), 0), 7);
  uint8_t answer[64];
  // The 2000 ms read must return the at most 3 bytes sent before the hang-up, not block.
  const int got = session.Transport().ReadExact(answer, sizeof answer, 2000, 0);
  EXPECT_LE(got, 3);
  EXPECT_EQ(session.Transport().Handshake(0), 0);
  // Reopening can take several tries while the simulator offers its pseudo-terminal again, hence
  // the 5 s window.
  EXPECT_TRUE(ReopenWithin(sim, session, Serial(3), 5000));
}

TEST_F(LinkWithSim, ImageUploadCutShortIsPartialWithProgressBelowOne) {
  for (bool truncated : {false, true}) {
    SCOPED_TRACE(truncated ? "truncated" : "complete");
    SimProcess sim;
    std::vector<std::string> extra;
    if (truncated) extra = {"--fault", "truncate"};
    ASSERT_TRUE(sim.StartOnPort(dir_.Path(), 3, extra));
    devlink::CDeviceSession session;
    ASSERT_EQ(session.Open(Serial(3, 115200)), 1);
    session.Transport().SetTimeout(500);
    std::atomic<double> progress{0.0};
    // The 640 × 480 starting values must be replaced by the 160 × 120 the device reports.
    int width = 640, height = 480;
    const auto image = session.Transport().ReadImage(&width, &height, 2, &progress, 0);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    // The image buffer is always the full 160 × 120 = 19200 bytes; a cut-short upload shows only
    // in progress staying below 1.
    ASSERT_EQ(image.size(), 160u * 120u);
    if (truncated) {
      EXPECT_GT(progress.load(), 0.0);
      EXPECT_LT(progress.load(), 1.0);
    } else {
      EXPECT_EQ(progress.load(), 1.0);
    }
  }
}

TEST_F(LinkWithSim, PipeHangUpDropsTheHandleAndANewOpenWorks) {
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--xpipe", dir_.SocketPath(), "--fault", "hangup:3"}));
  devlink::SerialSettings s;
  // With serial off, only the pipe can be opened.
  s.useSerial = 0;
  s.useDataPipe = 1;
  devlink::CDeviceSession session;
  ASSERT_EQ(session.Open(s), 1);
  const auto query = devlink::BuildQueryFrame("G");
  ASSERT_EQ(session.Transport().WriteBytes(query.data(), static_cast<int>(query.size()), 0), 7);
  uint8_t answer[64];
  EXPECT_LE(session.Transport().ReadExact(answer, sizeof answer, 2000, 0), 3);
  EXPECT_EQ(session.Transport().Handshake(0), 0);
  // Once the hang-up is seen, the session drops the pipe handle, so the reopen starts from a
  // closed pipe.
  EXPECT_FALSE(session.Pipe().IsOpen());  // the gone pipe was dropped
  EXPECT_TRUE(ReopenWithin(sim, session, s, 5000));
  // After the reopen the session is back on the data pipe, not on a serial kind.
  EXPECT_EQ(session.Kind(), devlink::kLinkUsbDataPipe);
}
