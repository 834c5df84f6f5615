/*
 * Runs ScanTable against fake ports. The tests cover the order of tries within a job, which
 * settings are reported for a device, the order of the found list, the limit of four workers, how
 * StopScan ends running and queued jobs, and what AddScanJob and StartScan refuse. Every worker's
 * link comes from the factory as a FakePortLink sharing ports_, which records each open. RunScan
 * has the BlockingScanOwner run a scan to its end before anything is checked; the stop test
 * instead starts the scan and stops it while workers are still waiting.
 */
#include "link/discovery/scan_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "link/discovery/blocking_scan_owner.h"
#include "platform/clock.h"
#include "unit/discovery/fake_ports.h"

namespace {

using devlink::SerialSettings;
using discoverytest::FakePortLink;
using discoverytest::FakePorts;

class ScanTableTest : public ::testing::Test {
 protected:
  ScanTableTest() {
    table_.SetLinkFactory([this] { return std::make_unique<FakePortLink>(ports_); });
    table_.SetScanOwner(&owner_);
  }
  void RunScan() {
    ASSERT_TRUE(table_.StartScan());
    owner_.RunToEnd(table_);
  }
  // GetFound gives a pointer for each index below FoundCount; each is copied out in that order.
  std::vector<SerialSettings> Found() const {
    std::vector<SerialSettings> found;
    for (int i = 0; i < table_.FoundCount(); ++i) found.push_back(*table_.GetFound(i));
    return found;
  }

  FakePorts ports_;
  discovery::BlockingScanOwner owner_;
  discovery::ScanTable table_;
};

// True only for a serial-port setting (useSerial 1, no data pipe) with exactly these line values.
bool Is(const SerialSettings& s, int port, int baud, int data, int stop, int parity) {
  return s.useSerial == 1 && s.useDataPipe == 0 && s.port == port && s.baud == baud &&
         s.dataBits == data && s.stopBits == stop && s.parity == parity;
}

TEST_F(ScanTableTest, TriesParityThenStopBitsThenDataBitsThenBaudAndStopsAtTheAnswer) {
  ports_.devices[5] = [](const SerialSettings& s) {
    return s.baud == 9600 && s.dataBits == 7 && s.stopBits == 2 && s.parity == 2;
  };
  ASSERT_TRUE(table_.AddScanJob(5, -1, -1, -1, -1));
  RunScan();

  // The expected opens are rebuilt in the same nested order and cut off after the answering
  // combination. For parity 2, stop 2, data 7 and 9600: 2·88 + 44 + 11 + 5 = index 236, so 237
  // opens.
  std::vector<SerialSettings> expected;
  bool reached = false;
  for (int parity : {0, 1, 2, 3, 4}) {
    for (int stop : {1, 2}) {
      for (int data : {8, 7, 6, 5}) {
        for (int baud : {115200, 57600, 38400, 19200, 14400, 9600, 4800, 2400, 1200, 600, 300}) {
          // break leaves only the baud loop. Once reached is true, every later inner loop breaks
          // at once, so nothing more is pushed.
          if (reached) break;
          expected.push_back({1, 0, 5, baud, data, stop, parity, 0});
          reached = baud == 9600 && data == 7 && stop == 2 && parity == 2;
        }
      }
    }
  }
  ASSERT_EQ(ports_.opens.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(devlink::SameSettings(ports_.opens[i], expected[i])) << "try " << i;
  }
  ASSERT_EQ(table_.FoundCount(), 1);
  EXPECT_TRUE(Is(*table_.GetFound(0), 5, 9600, 7, 2, 2));
  EXPECT_TRUE(table_.ScanFinished());
  // Progress reads 100 once the scan has finished, even though only 237 of the 440 tries were
  // made.
  EXPECT_DOUBLE_EQ(table_.ScanProgress(), 100.0);
}

// 38400 comes before 9600 in the rate order, so it answers first and the job stops there.
TEST_F(ScanTableTest, DeviceAnsweringAtTwoRatesIsFoundOnceAtTheFaster) {
  ports_.devices[2] = [](const SerialSettings& s) { return s.baud == 9600 || s.baud == 38400; };
  ASSERT_TRUE(table_.AddScanJob(2, -1, -1, -1, -1));
  RunScan();
  ASSERT_EQ(table_.FoundCount(), 1);
  EXPECT_TRUE(Is(*table_.GetFound(0), 2, 38400, 8, 1, 0));
}

// Port 9 is held (its Open fails) and port 11 has no device, so neither is found. The found list
// follows AddScanJob order: 7 before 3, although port 3 answered at its first try.
TEST_F(ScanTableTest, FoundDevicesAreListedInTableOrderNotInTheOrderTheyAnswered) {
  // Port 7 answers only near the end of its search, port 3 at its first try.
  ports_.devices[7] = [](const SerialSettings& s) { return s.baud == 300 && s.parity == 4; };
  ports_.devices[3] = [](const SerialSettings&) { return true; };
  ports_.held.insert(9);
  for (int port : {7, 3, 9, 11}) ASSERT_TRUE(table_.AddScanJob(port, -1, -1, -1, -1));
  RunScan();
  const auto found = Found();
  ASSERT_EQ(found.size(), 2u);
  // With parity 4 fixed, 300 baud is the last rate tried at 8 data bits and 1 stop bit, so that is
  // where port 7 answers first.
  EXPECT_TRUE(Is(found[0], 7, 300, 8, 1, 4));
  EXPECT_TRUE(Is(found[1], 3, 115200, 8, 1, 0));
  EXPECT_DOUBLE_EQ(table_.ScanProgress(), 100.0);
  EXPECT_EQ(table_.RunningWorkers(), 0);
}

// Jobs beyond four wait for a free slot; freed slots are handed out once each.
TEST_F(ScanTableTest, AtMostFourWorkersAtOnceAndEveryJobRuns) {
  // With slowSilence, each silent try waits its whole time-out, so the workers overlap long enough
  // for four to be open at once. Each of the nine single-try jobs opens its port exactly once.
  ports_.slowSilence = true;
  for (int port = 1; port <= 9; ++port) ASSERT_TRUE(table_.AddScanJob(port, 115200, 8, 1, 0));
  RunScan();
  EXPECT_EQ(ports_.maxActive, 4);
  std::set<int> tried;
  for (const auto& s : ports_.opens) tried.insert(s.port);
  EXPECT_EQ(tried.size(), 9u);
  EXPECT_EQ(ports_.opens.size(), 9u);
  EXPECT_EQ(table_.FoundCount(), 0);
  EXPECT_DOUBLE_EQ(table_.ScanProgress(), 100.0);
}

TEST_F(ScanTableTest, StopEndsEveryWorkerWithinThreeSeconds) {
  ports_.slowSilence = true;  // every try waits 300..492 ms
  // Full searches keep every started worker busy far longer than the test runs.
  for (int port = 1; port <= 6; ++port) ASSERT_TRUE(table_.AddScanJob(port, -1, -1, -1, -1));
  ASSERT_TRUE(table_.StartScan());
  // WaitUntil checks the condition under ports_.mutex each time an Open signals changed, and gives
  // up after 5 s.
  ASSERT_TRUE(ports_.WaitUntil([this] { return ports_.opens.size() >= 4; }, 5000));
  EXPECT_EQ(table_.RunningWorkers(), 4);

  const uint64_t start = platform::MonotonicMs();
  // StopScan must join every worker within 3 s, although each worker is in the middle of a wait of
  // up to 492 ms.
  table_.StopScan();
  EXPECT_LT(platform::MonotonicMs() - start, 3000u);
  EXPECT_EQ(table_.RunningWorkers(), 0);
  EXPECT_TRUE(table_.ScanFinished());
  // Every job, whether started or still queued, is marked done and leaves no joinable thread.
  for (int i = 0; i < table_.JobCount(); ++i) {
    EXPECT_TRUE(table_.Job(i).done.load());
    EXPECT_FALSE(table_.Job(i).worker.joinable());
  }
  // Jobs still queued when the scan stopped never start.
  EXPECT_EQ(ports_.active, 0);
  std::set<int> tried;
  for (const auto& s : ports_.opens) tried.insert(s.port);
  // Only the first four jobs ever opened a port; jobs 5 and 6 were queued and never started.
  EXPECT_EQ(tried, (std::set<int>{1, 2, 3, 4}));
}

// Ports 1 to 256 are accepted while 0 and 257 are refused. A port already in the table is refused
// even with the same settings. ResetScan empties the table, after which port 1 can be added once
// again.
TEST_F(ScanTableTest, AddScanJobRefusesBadPortsDuplicatesAndAFullTable) {
  EXPECT_FALSE(table_.AddScanJob(0, -1, -1, -1, -1));
  EXPECT_FALSE(table_.AddScanJob(257, -1, -1, -1, -1));
  for (int port = 1; port <= 256; ++port) ASSERT_TRUE(table_.AddScanJob(port, 9600, 8, 1, 0));
  EXPECT_FALSE(table_.AddScanJob(1, 9600, 8, 1, 0));
  table_.ResetScan();
  EXPECT_EQ(table_.JobCount(), 0);
  EXPECT_TRUE(table_.AddScanJob(1, 9600, 8, 1, 0));
  EXPECT_FALSE(table_.AddScanJob(1, 9600, 8, 1, 0));
}

// An owner that refuses every poll, so StartScan cannot go ahead with it.
class RefusingOwner : public discovery::IScanOwner {
 public:
  bool SchedulePoll(int) override { return false; }
  void CancelPoll() override {}
};

TEST_F(ScanTableTest, StartNeedsAnOwnerThatCanPollAndAJob) {
  EXPECT_FALSE(table_.StartScan());  // no job
  ASSERT_TRUE(table_.AddScanJob(4, 9600, 8, 1, 0));
  RefusingOwner refusing;
  table_.SetScanOwner(&refusing);
  EXPECT_EQ(table_.JobCount(), 0);  // a new owner starts from an empty table
  ASSERT_TRUE(table_.AddScanJob(4, 9600, 8, 1, 0));
  EXPECT_FALSE(table_.StartScan());
  EXPECT_EQ(table_.RunningWorkers(), 0);
  // Without any owner, StartScan fails as well.
  table_.SetScanOwner(nullptr);
  ASSERT_TRUE(table_.AddScanJob(4, 9600, 8, 1, 0));
  EXPECT_FALSE(table_.StartScan());
}

}  // namespace
