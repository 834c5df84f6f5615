// The Windows layer, run under Wine. run_under_wine.py links two COM ports of the prefix to
// pseudo-terminals: VELCON_TEST_SILENT_COM (nobody ever writes) and VELCON_TEST_ECHO_COM (every
// byte comes back).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/port_registry.h"
#include "platform/process.h"
#include "platform/serial_device.h"
#include "platform/win32/serial_comm.h"
#include "platform/win32/wide.h"

namespace fs = std::filesystem;
namespace win32 = platform::win32;

namespace {

// Returns 0 when the variable is unset, and atoi also gives 0 for text that is not a number, so
// either case makes the SerialPort fixture skip.
int PortFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : 0;
}

// Full path of the running test program, used to start it again as the child in the process test
// and to check ExecutableDir. The count n from GetModuleFileNameW excludes the terminating null,
// so the wstring holds just the path.
std::string ThisProgram() {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return win32::Narrow(std::wstring(path, n));
}

// The shown cases mark the accepted range: 1, 9, 10 and 256 become \\.\COMn, while 0 and 257 give
// an empty path.
TEST(PortNames, EveryNumberOpensThroughTheDeviceNamespace) {
  EXPECT_EQ(win32::ComDevicePath(1), "\\\\.\\COM1");
  EXPECT_EQ(platform::DevicePathForPort(9), "\\\\.\\COM9");
  // From COM10 upwards Windows finds the port only under the \\.\ prefix.
  EXPECT_EQ(platform::DevicePathForPort(10), "\\\\.\\COM10");
  EXPECT_EQ(platform::DevicePathForPort(256), "\\\\.\\COM256");
  EXPECT_EQ(platform::DevicePathForPort(0), "");
  EXPECT_EQ(platform::DevicePathForPort(257), "");
}

// The names FakeRegistry hands back; each test fills them before installing FakeRegistry through
// SetSerialCommSource.
std::vector<std::string> g_registryNames;
std::vector<std::string> FakeRegistry() {
  return g_registryNames;
}

TEST(PortRegistry, ListsTheRegistryNamesThroughTheSeam) {
  // The expected result {2, 3, 10, 12} shows what ListSerialPorts makes of these. Numbers come out
  // ascending with the duplicate COM3 once. "COM", "LPT1", "COM257" and the empty name give no
  // port, and "COM12a" counts as port 12.
  g_registryNames = {"COM10", "COM3", "COM", "LPT1", "COM12a", "COM3", "COM257", "", "COM2"};
  win32::SetSerialCommSource(&FakeRegistry);
  const auto ports = platform::ListSerialPorts();
  // The source is reset right after listing, so later tests are not served the fake names.
  win32::SetSerialCommSource(nullptr);
  std::vector<int> numbers;
  for (const auto& port : ports) {
    numbers.push_back(port.number);
    EXPECT_EQ(port.name, "COM" + std::to_string(port.number));
    EXPECT_EQ(port.devicePath, win32::ComDevicePath(port.number));
  }
  EXPECT_EQ(numbers, (std::vector<int>{2, 3, 10, 12}));
  win32::SetSerialCommSource(&FakeRegistry);
  // SerialPortNames hands the source's list back unfiltered, with the duplicates and bad names
  // that ListSerialPorts drops.
  EXPECT_EQ(platform::SerialPortNames(), g_registryNames);  // as the registry has them
  win32::SetSerialCommSource(nullptr);
}

TEST(PortRegistry, ReadsTheSerialCommKey) {
  HKEY key = nullptr;
  // REG_OPTION_VOLATILE keeps the test key in memory only, so the entry is never written to the
  // prefix's saved registry.
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const wchar_t name[] = L"\\Device\\VelconTest";
  const wchar_t data[] = L"COM77";
  // sizeof data counts the terminating null wide character, which REG_SZ data includes.
  ASSERT_EQ(
      ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data),
      ERROR_SUCCESS);
  // Ports are listed while the value exists, and the value is deleted before the checks run.
  const auto ports = platform::ListSerialPorts();
  ::RegDeleteValueW(key, name);
  ::RegCloseKey(key);
  bool found = false;
  // The real key may hold other ports as well, so the test only looks for COM77 among them.
  for (const auto& port : ports) found = found || (port.number == 77 && port.name == "COM77");
  EXPECT_TRUE(found);
}

class SerialPort : public ::testing::Test {
 protected:
  // Both port numbers come from run_under_wine.py; without them the serial tests skip instead of
  // failing.
  void SetUp() override {
    silent_ = PortFromEnvironment("VELCON_TEST_SILENT_COM");
    echo_ = PortFromEnvironment("VELCON_TEST_ECHO_COM");
    if (silent_ == 0 || echo_ == 0) GTEST_SKIP() << "run through run_under_wine.py";
  }
  int silent_ = 0;
  int echo_ = 0;
};

TEST_F(SerialPort, ASilentPortTimesOutOnTimeWithoutSpinning) {
  platform::SerialDevice device;
  ASSERT_TRUE(device.Open(platform::DevicePathForPort(silent_), {9600, 8, 1, 0}));
  uint8_t byte = 0;
  // Read returns at once with 0 when no byte is waiting, so any blocking is left to Wait.
  EXPECT_EQ(device.Read(&byte, 1), 0);  // never waits
  EXPECT_EQ(device.Wait(0), platform::SerialWait::kTimeout);
  // CPU time is measured around the one-second wait to tell a wait that blocks from one that
  // spins.
  const uint64_t cpuBefore = platform::ProcessCpuMicros();
  const uint64_t start = platform::MonotonicMs();
  EXPECT_EQ(device.Wait(1000), platform::SerialWait::kTimeout);
  const uint64_t elapsed = platform::MonotonicMs() - start;
  const uint64_t cpu = platform::ProcessCpuMicros() - cpuBefore;
  // The bounds leave slack: 990 ms below the requested second, and up to 5000 ms above it.
  EXPECT_GE(elapsed, 990u);
  EXPECT_LT(elapsed, 5000u);
  // A wait that blocks in the system costs next to nothing; a spinning one costs the whole second.
  EXPECT_LT(cpu, 100000u);
  // Prints the measured figures so they show in the test log.
  std::printf("silent-port wait: %llu ms, %llu us of CPU\n",
              static_cast<unsigned long long>(elapsed), static_cast<unsigned long long>(cpu));
  // The port is usable after the cancelled wait.
  EXPECT_EQ(device.Write(reinterpret_cast<const uint8_t*>("x"), 1), 1);
}

TEST_F(SerialPort, InputEndsAWaitAndReadsComeWhole) {
  platform::SerialDevice device;
  ASSERT_TRUE(device.Open(platform::DevicePathForPort(echo_), {115200, 8, 1, 0}));
  // Non-printing bytes and a carriage return are included, so the echo checks that bytes pass
  // through unchanged and not just printable text.
  const std::string sent = "velcon\x16\x4d\r";
  ASSERT_EQ(device.Write(reinterpret_cast<const uint8_t*>(sent.data()), int(sent.size())),
            int(sent.size()));
  std::string got;
  const uint64_t deadline = platform::MonotonicMs() + 5000;
  // The echo may arrive in pieces, so waits and reads repeat until every byte is back or five
  // seconds pass. A Wait that ends without input just tries again.
  while (got.size() < sent.size() && platform::MonotonicMs() < deadline) {
    if (device.Wait(500) != platform::SerialWait::kInput) continue;
    uint8_t buffer[64];
    const int n = device.Read(buffer, sizeof buffer);
    got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
  }
  EXPECT_EQ(got, sent);
  // Once the whole echo has been read nothing more is pending, so a zero wait times out.
  EXPECT_EQ(device.Wait(0), platform::SerialWait::kTimeout);
}

TEST_F(SerialPort, OpensExclusivelyAtAnyLineSetting) {
  const std::string path = platform::DevicePathForPort(echo_);
  // Under Wine a pseudo-terminal carries only the standard rates, 8 data bits and no parity, but
  // every format must open it, as it opens a real port.
  struct Case {
    platform::LineSettings line;
    bool carried;
  };
  // For the carried cases the settings read back must match. The other cases only have to open,
  // because the pseudo-terminal cannot hold those formats.
  for (const Case& c :
       {Case{{9600, 8, 2, 0}, true}, Case{{115200, 8, 1, 0}, true}, Case{{14400, 8, 1, 0}, false},
        Case{{38400, 7, 1, 2}, false}, Case{{1200, 8, 1, 1}, false}}) {
    platform::SerialDevice device;
    ASSERT_TRUE(device.Open(path, c.line)) << c.line.baud;
    const platform::LineSettings back = device.ReadBack();
    if (c.carried) {
      EXPECT_EQ(back.baud, c.line.baud);
      EXPECT_EQ(back.dataBits, c.line.dataBits);
      EXPECT_EQ(back.stopBits, c.line.stopBits);
      EXPECT_EQ(back.parity, c.line.parity);
    }
    platform::SerialDevice second;
    // While device still holds the port, a second Open on the same path must fail.
    EXPECT_FALSE(second.Open(path, c.line)) << "a held port opened twice";
  }
  {
    // Closing gives the port free again.
    platform::SerialDevice first, second;
    ASSERT_TRUE(first.Open(path, {9600, 8, 1, 0}));
    first.Close();
    EXPECT_TRUE(second.Open(path, {9600, 8, 1, 0}));
  }
  platform::SerialDevice device;
  // Open must fail for COM200, which has no device behind it here, and for 9 data bits; after
  // failed opens the device reports closed.
  EXPECT_FALSE(device.Open(platform::DevicePathForPort(200), {9600, 8, 1, 0}));
  EXPECT_FALSE(device.Open(platform::DevicePathForPort(echo_), {9600, 9, 1, 0}));
  EXPECT_FALSE(device.IsOpen());
}

TEST(Files, AtomicReplaceAndUtf8Names) {
  // The temporary directory is widened so std::filesystem handles the non-ASCII file name through
  // wide strings.
  const fs::path dir = fs::path(win32::Widen(platform::PrivateTempDir()));
  ASSERT_FALSE(dir.empty());
  // The non-ASCII name is narrowed to UTF-8, which checks that the platform file calls accept
  // UTF-8 paths.
  const std::string path = win32::Narrow((dir / L"\u8bbe\u7f6e.ini").wstring());
  std::string error;
  ASSERT_TRUE(platform::WriteFileAtomic(path, std::string("first"), &error)) << error;
  // The second write replaces the first whole, so reading back gives only the new text.
  ASSERT_TRUE(platform::WriteFileAtomic(path, std::string("second, longer"), &error)) << error;
  std::vector<uint8_t> back;
  ASSERT_TRUE(platform::ReadWholeFile(path, &back, &error)) << error;
  EXPECT_EQ(std::string(back.begin(), back.end()), "second, longer");
  EXPECT_TRUE(fs::exists(dir / L"\u8bbe\u7f6e.ini"));
  // Nothing of the temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // With a limit of 3 bytes, ReadWholeFile refuses the 14-byte file and reports "too large".
  EXPECT_FALSE(platform::ReadWholeFile(path, &back, &error, 3));
  EXPECT_NE(error.find("too large"), std::string::npos);
  // Writing into the directory "no", which does not exist, fails instead of creating it.
  EXPECT_FALSE(
      platform::WriteFileAtomic(win32::Narrow((dir / L"no" / L"x").wstring()), "x", &error));
  {
    platform::FileLock lock(path + ".lock");
    EXPECT_TRUE(lock.Locked());
  }
  // RemovePrivateTempDir deletes the directory together with its contents, which the next check
  // confirms.
  platform::RemovePrivateTempDir();
  EXPECT_FALSE(fs::exists(dir));
}

TEST(Files, TheProgramsRunWithUtf8AsTheirCodePage) {
  // The manifest of the programs makes narrow strings UTF-8, so the C library's file calls and
  // the arguments take the same text as on Linux.
  EXPECT_EQ(::GetACP(), static_cast<UINT>(CP_UTF8));
  const fs::path dir = fs::path(win32::Widen(platform::PrivateTempDir()));
  const std::string name = win32::Narrow((dir / L"\u65e5\u5fd7.log").wstring());
  // The narrow fopen gets the UTF-8 name, and the existence check through the wide path shows the
  // name arrived intact.
  std::FILE* file = std::fopen(name.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_TRUE(fs::exists(dir / L"\u65e5\u5fd7.log"));
  platform::RemovePrivateTempDir();
}

TEST(Paths, UserFoldersFollowTheEnvironment) {
  const std::string appData = win32::EnvironmentValue(L"APPDATA");
  const std::string localAppData = win32::EnvironmentValue(L"LOCALAPPDATA");
  ASSERT_FALSE(appData.empty());
  // The configuration and data folders sit under APPDATA and the state folder under LOCALAPPDATA,
  // each with a backslash and the application name appended.
  EXPECT_EQ(platform::UserConfigDir("VelconTest"), appData + "\\VelconTest");
  EXPECT_EQ(platform::UserStateDir("VelconTest"), localAppData + "\\VelconTest");
  EXPECT_EQ(platform::UserDataDir("VelconTest"), appData + "\\VelconTest");
  EXPECT_EQ(platform::ExecutableDir(),
            win32::Narrow(fs::path(win32::Widen(ThisProgram())).parent_path().wstring()));
  // Removes any VelconTest folders under both roots so nothing is left behind.
  fs::remove_all(fs::path(win32::Widen(appData)) / L"VelconTest");
  fs::remove_all(fs::path(win32::Widen(localAppData)) / L"VelconTest");
}

TEST(ChildProcess, StartsAProgramAndWaitsForItsExitCode) {
  platform::ChildProcess child;
  int error = -1;
  // The last argument holds quotes and a trailing backslash that must survive command-line
  // quoting. The child branch in main returns 7 only if this argument arrives whole, and 99
  // otherwise.
  ASSERT_TRUE(
      child.Start(ThisProgram(), {"--exit-with", "7", "an argument with \"quotes\" \\"}, &error));
  EXPECT_EQ(error, 0);
  // The child is given up to 30000 ms to exit.
  EXPECT_TRUE(child.Wait(30000));
  EXPECT_EQ(child.ExitCode(), 7);
  platform::ChildProcess missing;
  EXPECT_FALSE(missing.Start("C:\\no\\such\\program.exe", {}, &error));
  // Windows can report either of these errors for a missing program, so the test accepts both.
  EXPECT_TRUE(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) << error;
}

}  // namespace

int main(int argc, char** argv) {
  // The child of the process test: checks that its arguments came through whole, then exits.
  if (argc == 4 && std::string(argv[1]) == "--exit-with") {
    return std::string(argv[3]) == "an argument with \"quotes\" \\" ? std::atoi(argv[2]) : 99;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
