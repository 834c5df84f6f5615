#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "sim_link.h"
#include "tools/command_console.h"
#include "tools/receive_monitor.h"

namespace tools {
namespace {

using testing::Eventually;

class MonitorSimTest : public testing::SimLinkTest {
 protected:
  // Ticks until a burst arrives; its text.
  std::string NextBurst(ReceiveMonitor& monitor) {
    std::string got;
    Eventually([&] {
      TickResult tick = monitor.Tick();
      got.assign(tick.burst.begin(), tick.burst.end());
      return !got.empty();
    });
    return got;
  }
};

TEST_F(MonitorSimTest, ScansAtLowBaudArriveAsOneEntryPerBurst) {
  // At 1200 baud the bytes of two scans sent together follow each other every 8 ms, well inside
  // the 88 ms that end a burst at that rate.
  ASSERT_TRUE(StartSim({"--pace"}));
  ASSERT_TRUE(Open(1200));
  ReceiveMonitor monitor(session_.Transport());
  EXPECT_EQ(monitor.InactivityMs(), 88);

  ASSERT_EQ(sim_.Command("scan CODE128 FIRST1"), "ok");
  ASSERT_EQ(sim_.Command("scan CODE128 SECOND"), "ok");
  const std::string burst = NextBurst(monitor);
  const size_t first = burst.find("FIRST1");
  const size_t second = burst.find("SECOND");
  ASSERT_NE(first, std::string::npos) << burst;
  ASSERT_NE(second, std::string::npos) << burst;
  EXPECT_LT(first, second);
  EXPECT_TRUE(monitor.Tick().burst.empty());
}

TEST_F(MonitorSimTest, LogHoldsExactlyTheReceivedBytes) {
  ASSERT_TRUE(StartSim({}));
  ASSERT_TRUE(Open());
  ReceiveMonitor monitor(session_.Transport());
  const std::string log = platform::PrivateTempDir() + "/scans.txt";
  std::string error;
  ASSERT_TRUE(monitor.StartLog(log, "", &error)) << error;
  std::string expected;
  for (const char* data : {"111111", "222222"}) {
    ASSERT_EQ(sim_.Command(std::string("scan CODE128 ") + data), "ok");
    expected += NextBurst(monitor) + "\r\n";
  }
  EXPECT_TRUE(monitor.Tick().burst.empty());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadWholeFile(log, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  EXPECT_NE(expected.find("111111"), std::string::npos);
}

TEST_F(MonitorSimTest, ConsoleCommandsNeverMixWithTheMonitor) {
  const std::string record = platform::PrivateTempDir() + "/received.log";
  ASSERT_TRUE(StartSim({"--scan-every", "150", "--record", record}));
  ASSERT_TRUE(Open());
  ReceiveMonitor monitor(session_.Transport());
  CommandConsole console(session_.Transport());

  // The monitor's timer, on a thread of its own so that it really competes for the link.
  std::atomic<bool> stop{false};
  std::atomic<int> bursts{0};
  std::atomic<int> stolenAnswers{0};
  std::thread ticker([&] {
    while (!stop.load()) {
      TickResult tick = monitor.Tick();
      if (tick.burst.empty()) continue;
      ++bursts;
      for (uint8_t b : tick.burst) stolenAnswers += b == '!';
    }
  });
  const int kCommands = 15;
  int answered = 0;
  for (int i = 0; i < kCommands; ++i) {
    if (console.Send("?") != SendOutcome::kAnswered) continue;
    const std::vector<uint8_t>& answer = console.LastAnswer();
    answered += std::count(answer.begin(), answer.end(), '!') == 1;
  }
  ASSERT_TRUE(Eventually([&] { return bursts.load() >= 2; }, 5000));
  stop = true;
  ticker.join();

  EXPECT_EQ(answered, kCommands);
  EXPECT_EQ(stolenAnswers.load(), 0);
  // The device saw each probe as a message of its own: nothing of ours was cut into pieces.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadWholeFile(record, &bytes));
  const std::string lines(bytes.begin(), bytes.end());
  // The connection handshake and the console's commands.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), kCommands + 1) << lines;
  EXPECT_EQ(lines.find_first_not_of("?\n"), std::string::npos) << lines;
}

}  // namespace
}  // namespace tools
