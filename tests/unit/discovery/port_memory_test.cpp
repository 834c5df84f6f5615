// The settings each port last answered at: kept in a file, and tried first by a search.
#include "link/discovery/port_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "link/discovery/blocking_scan_owner.h"
#include "link/discovery/scan_table.h"
#include "unit/discovery/fake_ports.h"

namespace {

namespace fs = std::filesystem;
using devlink::SerialSettings;
using discovery::PortMemory;
using discoverytest::FakePortLink;
using discoverytest::FakePorts;

// Builds settings whose first two fields are 1 and 0 (a serial line, not the data pipe) and whose
// last field is 0.
SerialSettings Line(int port, int baud, int data, int stop, int parity) {
  return {1, 0, port, baud, data, stop, parity, 0};
}

// Each test gets a memory file in a per-process temporary folder, plus a scan table whose workers
// each build a FakePortLink on the shared ports_ and whose scan is driven by a BlockingScanOwner.
class PortMemoryTest : public ::testing::Test {
 protected:
  PortMemoryTest() {
    dir_ = fs::temp_directory_path() / ("velcon-ports-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    memory_ = std::make_shared<PortMemory>((dir_ / "ports").string());
    // The factory captures this, so every link it makes shares the fixture's ports_.
    table_.SetLinkFactory([this] { return std::make_unique<FakePortLink>(ports_); });
    table_.SetScanOwner(&owner_);
  }
  ~PortMemoryTest() override {
    // The owner is detached first. As StartNeedsAnOwnerThatCanPollAndAJob shows, changing the
    // owner also empties the table.
    table_.SetScanOwner(nullptr);
    // The error_code overload keeps a failed removal from throwing inside the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string FileText() const {
    std::ifstream file(dir_ / "ports");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void RunScan() {
    // StartScan must succeed before the blocking owner runs the scan to its end.
    ASSERT_TRUE(table_.StartScan());
    owner_.RunToEnd(table_);
  }

  fs::path dir_;
  std::shared_ptr<PortMemory> memory_;
  FakePorts ports_;
  discovery::BlockingScanOwner owner_;
  discovery::ScanTable table_;
};

// Only "COM7 9600 8N2" is usable. COM8 has a rate that is not searched, COM9 an unknown parity
// letter, "garbage" has no fields, COM300 is an out-of-range port, and COM4 has trailing text. All
// of these are expected to be dropped.
TEST_F(PortMemoryTest, KeepsTheLastSettingsOfEachPortAndDropsLinesItCannotUse) {
  std::ofstream(dir_ / "ports") << "COM7 9600 8N2\nCOM8 12345 8N1\nCOM9 9600 8X1\ngarbage\n"
                                   "COM300 9600 8N1\nCOM4 4800 7E1 trailing\n";
  auto seven = memory_->Find(7);
  ASSERT_TRUE(seven.has_value());
  EXPECT_EQ(seven->baud, 9600);
  EXPECT_EQ(seven->stopBits, 2);
  // Port 1 never appears in the file. The other three had only unusable lines.
  for (int port : {8, 9, 4, 1}) EXPECT_FALSE(memory_->Find(port).has_value()) << port;

  // Each Remember rewrites the whole file. The expected text holds only the header, COM3 and the
  // new COM7, in ascending port order, so dropped lines and the old COM7 value are gone.
  ASSERT_TRUE(memory_->Remember(Line(3, 115200, 7, 1, 2)));
  // In the written form, parity 2 shows as 'E' and parity 4 as 'S': 7 data bits, 1 stop bit and
  // parity 2 become "7E1".
  ASSERT_TRUE(memory_->Remember(Line(7, 38400, 8, 1, 4)));
  // The data pipe and rates no search tries are not kept.
  SerialSettings pipe = Line(5, 9600, 8, 1, 0);
  pipe.useSerial = 0;
  pipe.useDataPipe = 1;
  // Remember still reports success for a data-pipe setting it does not store, and likewise for the
  // unsearched 250000 rate.
  ASSERT_TRUE(memory_->Remember(pipe));
  ASSERT_TRUE(memory_->Remember(Line(6, 250000, 8, 1, 0)));
  EXPECT_EQ(FileText(),
            "# The line settings at which each serial port last answered.\n"
            "COM3 115200 7E1\nCOM7 38400 8S1\n");
}

// Devices worked on at once each remember their port through a memory of their own.
TEST_F(PortMemoryTest, PortsRememberedAtTheSameTimeAreAllKept) {
  // Eight threads each open their own PortMemory on the same path. All eight ports must survive,
  // so concurrent Remember calls have to merge their lines rather than overwrite one another.
  constexpr int kPorts = 8;
  std::vector<std::thread> threads;
  for (int port = 1; port <= kPorts; ++port) {
    threads.emplace_back([this, port] {
      PortMemory own(memory_->Path());
      EXPECT_TRUE(own.Remember(Line(port, 115200, 8, 1, 0)));
    });
  }
  for (std::thread& thread : threads) thread.join();
  // memory_ was made before any thread wrote, so Find is expected to see lines written through
  // other instances.
  for (int port = 1; port <= kPorts; ++port) EXPECT_TRUE(memory_->Find(port).has_value()) << port;
}

// The device answers only at 9600 with 2 stop bits. Because the remembered settings are tried
// first, the port is opened once and triesToFind is 1 instead of 50.
TEST_F(PortMemoryTest, ARememberedDeviceIsFoundAtTheFirstTryWhereverItsSettingsLie) {
  // 9600 8N2 lies 50th in the usual order of a full search.
  ports_.devices[5] = [](const SerialSettings& s) { return s.baud == 9600 && s.stopBits == 2; };
  ASSERT_TRUE(memory_->Remember(Line(5, 9600, 8, 2, 0)));
  table_.SetPortMemory(memory_);
  ASSERT_TRUE(table_.AddScanJob(5, -1, -1, -1, -1));
  RunScan();
  ASSERT_EQ(ports_.opens.size(), 1u);
  EXPECT_TRUE(devlink::SameSettings(ports_.opens[0], Line(5, 9600, 8, 2, 0)));
  EXPECT_EQ(table_.Job(0).triesToFind, 1);
}

// The remembered 9600 8N2 try fails. The search then restarts from the head of the usual order:
// 115200 8N1 fails and 57600 8N1 answers. The file is then rewritten with the new settings.
TEST_F(PortMemoryTest, ADeviceThatMovedIsSearchedAsUsualAndRememberedWhereItIsNow) {
  ports_.devices[5] = [](const SerialSettings& s) { return s.baud == 57600 && s.stopBits == 1; };
  ASSERT_TRUE(memory_->Remember(Line(5, 9600, 8, 2, 0)));
  table_.SetPortMemory(memory_);
  ASSERT_TRUE(table_.AddScanJob(5, -1, -1, -1, -1));
  RunScan();
  // The remembered try, then the usual order from its start: 115200, then 57600.
  ASSERT_EQ(ports_.opens.size(), 3u);
  EXPECT_TRUE(devlink::SameSettings(ports_.opens[0], Line(5, 9600, 8, 2, 0)));
  EXPECT_TRUE(devlink::SameSettings(ports_.opens[1], Line(5, 115200, 8, 1, 0)));
  EXPECT_TRUE(devlink::SameSettings(ports_.opens[2], Line(5, 57600, 8, 1, 0)));
  EXPECT_EQ(FileText(),
            "# The line settings at which each serial port last answered.\nCOM5 57600 8N1\n");
}

// The job fixes 115200 8N1 with parity 0, and the remembered 9600 lies outside it. So only the one
// requested try is opened, and it finds nothing.
TEST_F(PortMemoryTest, RememberedSettingsOutsideTheRequestAreNotTried) {
  ports_.devices[5] = [](const SerialSettings& s) { return s.baud == 9600; };
  ASSERT_TRUE(memory_->Remember(Line(5, 9600, 8, 1, 0)));
  table_.SetPortMemory(memory_);
  ASSERT_TRUE(table_.AddScanJob(5, 115200, 8, 1, 0));
  RunScan();
  ASSERT_EQ(ports_.opens.size(), 1u);
  EXPECT_EQ(ports_.opens[0].baud, 115200);
  EXPECT_EQ(table_.FoundCount(), 0);
}

// Every combination is still tried exactly once when the remembered one comes first.
TEST(ScanJobOrder, TheFirstTryIsTakenOutOfTheUsualOrder) {
  // TryFirst moves {9600, 8, 2, 0} to index 0. The set insert then checks that no combination
  // comes up twice across all totalTries indices.
  discovery::ScanJob job;
  discovery::PrepareScanJob(job, 1, -1, -1, -1, -1);
  discovery::TryFirst(job, {9600, 8, 2, 0});
  std::set<std::tuple<int, int, int, int>> seen;
  for (int i = 0; i < job.totalTries; ++i) {
    const discovery::ScanTry t = discovery::TryAt(job, i);
    EXPECT_TRUE(seen.insert({t.baud, t.dataBits, t.stopBits, t.parity}).second) << i;
  }
  // 440 = 11 rates × 4 data-bit values × 2 stop-bit values × 5 parities.
  EXPECT_EQ(seen.size(), 440u);
  EXPECT_EQ(discovery::TryAt(job, 0).baud, 9600);
}

}  // namespace
