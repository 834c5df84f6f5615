/*
 * Exercises the POSIX platform layer: COM-port listing from a directory named by VELCON_COM_DIR,
 * serial devices opened on pseudo-terminals, atomic file writes, the private temp directory, child
 * processes, and finding the process that holds a device node. Pty supplies a fresh terminal pair
 * per test, and tests open its slave by path. The ComDir fixture points the environment variable
 * at a per-pid directory and removes both afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/port_holder.h"
#include "platform/port_registry.h"
#include "platform/process.h"
#include "platform/serial_device.h"

namespace fs = std::filesystem;

namespace {

// openpty opens both ends, and the slave is closed at once so tests open it by its path. The
// master stays open until destruction, which keeps the slave node usable. On failure master stays
// -1 and slavePath is empty.
struct Pty {
  int master = -1;
  std::string slavePath;
  Pty() {
    int slave = -1;
    char name[256];
    if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
      slavePath = name;
      ::close(slave);
    }
  }
  ~Pty() {
    if (master >= 0) ::close(master);
  }
};

// The directory name carries the pid so concurrent runs do not share entries. setenv overwrites
// any value already set.
class ComDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velcon-comdir-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ::setenv("VELCON_COM_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("VELCON_COM_DIR");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// Only com1, com3 and com12 qualify. "comx" and "com" lack a number, "COM0", "com257" and "ttyS0"
// are left out too. Ports sort by number (12 after 3), names come back upper case, and a port
// without an entry maps to an empty path.
TEST_F(ComDir, ListsExactlyTheComEntriesInOrder) {
  for (const char* name : {"com12", "com3", "com1", "comx", "COM0", "com257", "ttyS0", "com"}) {
    std::ofstream(dir_ / name) << "";
  }
  auto ports = platform::ListSerialPorts();
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0].number, 1);
  EXPECT_EQ(ports[1].number, 3);
  EXPECT_EQ(ports[2].number, 12);
  EXPECT_EQ(ports[2].name, "COM12");
  EXPECT_EQ(platform::DevicePathForPort(3), (dir_ / "com3").string());
  EXPECT_EQ(platform::DevicePathForPort(4), "");
}

TEST(SerialDevice, OpensAtEveryLineSettingAndReadsItBack) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  // A pseudo-terminal always carries 8 data bits and no parity, but asking for other formats must
  // still open it, as it opens a real port.
  const platform::LineSettings cases[] = {{9600, 8, 1, 0},  {115200, 8, 2, 0}, {14400, 8, 1, 0},
                                          {300, 8, 1, 0},   {921600, 8, 2, 0}, {9600, 7, 1, 2},
                                          {19200, 5, 2, 3}, {9600, 6, 1, 4},   {9600, 8, 1, 1}};
  // Only baud and stop bits are compared on read-back, for the reason given above.
  for (const auto& line : cases) {
    platform::SerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.slavePath, line)) << line.baud;
    auto back = dev.ReadBack();
    EXPECT_EQ(back.baud, line.baud);
    EXPECT_EQ(back.stopBits, line.stopBits);
  }
}

// While the first device holds the node, a second open fails and leaves it closed; after Close the
// same open succeeds. A missing path and an unsupported baud of 12345678 both fail. {} asks for
// the default LineSettings.
TEST(SerialDevice, SecondOpenOfAHeldPortFailsAndMissingPortFails) {
  Pty pty;
  platform::SerialDevice first;
  ASSERT_TRUE(first.Open(pty.slavePath, {}));
  platform::SerialDevice second;
  EXPECT_FALSE(second.Open(pty.slavePath, {}));
  EXPECT_FALSE(second.IsOpen());
  first.Close();
  EXPECT_TRUE(second.Open(pty.slavePath, {}));
  platform::SerialDevice missing;
  EXPECT_FALSE(missing.Open("/dev/does-not-exist-velcon", {}));
  EXPECT_FALSE(missing.Open(pty.slavePath, {12345678, 8, 1, 0}));
}

// Read returns 0 at once when nothing is waiting. The lower bound of 90 rather than 100 ms allows
// for clock granularity. A byte written to the master is read from the device, and a device write
// arrives at the master.
TEST(SerialDevice, ReadNeverWaitsAndWaitReadableIsBounded) {
  Pty pty;
  platform::SerialDevice dev;
  ASSERT_TRUE(dev.Open(pty.slavePath, {}));
  uint8_t buf[16];
  EXPECT_EQ(dev.Read(buf, sizeof buf), 0);
  const uint64_t start = platform::MonotonicMs();
  EXPECT_FALSE(dev.WaitReadable(100));
  EXPECT_GE(platform::MonotonicMs() - start, 90u);
  ASSERT_EQ(::write(pty.master, "!", 1), 1);
  EXPECT_TRUE(dev.WaitReadable(2000));
  EXPECT_EQ(dev.Read(buf, sizeof buf), 1);
  EXPECT_EQ(buf[0], '!');
  const uint8_t q = '?';
  EXPECT_EQ(dev.Write(&q, 1), 1);
  char got = 0;
  ASSERT_EQ(::read(pty.master, &got, 1), 1);
  EXPECT_EQ(got, '?');
}

// The second write replaces the first whole. A missing parent directory fails with the system's
// "No such file" text in error. Reading a missing file or a directory also fails.
TEST(Files, AtomicWriteReplacesWholeOrNothing) {
  fs::path dir = fs::temp_directory_path() / ("velcon-files-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string path = (dir / "a.bin").string();
  ASSERT_TRUE(platform::WriteFileAtomic(path, std::string("first")));
  ASSERT_TRUE(platform::WriteFileAtomic(path, std::string("second")));
  std::vector<uint8_t> data;
  ASSERT_TRUE(platform::ReadWholeFile(path, &data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "second");
  std::string error;
  EXPECT_FALSE(
      platform::WriteFileAtomic((dir / "no/such/dir/x").string(), std::string("x"), &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_FALSE(platform::ReadWholeFile((dir / "missing").string(), &data, &error));
  EXPECT_FALSE(platform::ReadWholeFile(dir.string(), &data, &error));
  fs::remove_all(dir);
}

// The directory is created with mode 0700, and a second call returns the same path rather than a
// new one.
TEST(Paths, PrivateTempDirIsPrivateAndRemovable) {
  std::string dir = platform::PrivateTempDir();
  ASSERT_FALSE(dir.empty());
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(platform::PrivateTempDir(), dir);
  platform::RemovePrivateTempDir();
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_FALSE(platform::ExecutableDir().empty());
}

// Wait(50) is false while "sleep 5" still runs; after Kill, Wait reports the end within its limit.
TEST(ChildProcess, ReportsExitCodeAndMissingProgram) {
  platform::ChildProcess child;
  int err = -1;
  ASSERT_TRUE(child.Start("/bin/sh", {"-c", "exit 7"}, &err));
  EXPECT_TRUE(child.Wait(5000));
  EXPECT_EQ(child.ExitCode(), 7);
  platform::ChildProcess missing;
  EXPECT_FALSE(missing.Start("/nonexistent/Burnwell", {}, &err));
  EXPECT_EQ(err, ENOENT);
  platform::ChildProcess slow;
  ASSERT_TRUE(slow.Start("/bin/sleep", {"5"}, &err));
  EXPECT_FALSE(slow.Wait(50));
  slow.Kill();
  EXPECT_TRUE(slow.Wait(5000));
}

// A shell holds a pseudo-terminal's device node open and tells us when it has; the holder is then
// named with its pid, also through a symbolic link as a COM directory has them.
TEST(PortHolder, NamesTheProcessThatHoldsTheNode) {
  int master = -1, slave = -1;
  char name[64] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  ::close(slave);
  // Only the master is open here, and nothing holds the slave node, so no holder is found.
  EXPECT_FALSE(platform::FindPortHolder(name).has_value());

  // ready tells the parent the shell has started with the node open. hold keeps the shell in its
  // read until the parent closes the write end.
  int ready[2], hold[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child opens the node without close-on-exec, so the shell inherits it. stdin comes from
  // hold, and fd 4 is ready's write end for the shell's echo.
  if (child == 0) {
    const int node = ::open(name, O_RDWR | O_NOCTTY);
    if (node < 0 || ::dup2(hold[0], 0) < 0 || ::dup2(ready[1], 4) < 0) ::_exit(1);
    ::close(hold[1]);  // else the shell's read would never see the end
    ::execl("/bin/sh", "sh", "-c", "echo ready >&4; read line", static_cast<char*>(nullptr));
    ::_exit(1);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  char byte = 0;
  // Blocking for this byte orders the test: the node is held before any lookup runs.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);

  // The pid keeps the link name unique. The holder must be found both by the node's own path and
  // through the link.
  const fs::path link = fs::temp_directory_path() / ("holder-link-" + std::to_string(::getpid()));
  fs::remove(link);
  fs::create_symlink(name, link);
  for (const std::string& path : {std::string(name), link.string()}) {
    const auto holder = platform::FindPortHolder(path);
    ASSERT_TRUE(holder.has_value()) << path;
    EXPECT_EQ(holder->pid, child);
    EXPECT_EQ(holder->name, "sh");
    EXPECT_EQ(platform::DescribePortHolder(*holder), "sh (pid " + std::to_string(child) + ")");
  }
  fs::remove(link);

  ::close(hold[1]);  // the shell's read ends and it leaves
  // Reaping the shell after its read ends avoids leaving a zombie.
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(master);
  // A path that does not exist has no holder.
  EXPECT_FALSE(platform::FindPortHolder("/nonexistent/com9").has_value());
}

}  // namespace
