// The Windows programs of the cross-build (velcon-cli.exe, burnwell-cli.exe, libxpipe_op.dll)
// under Wine against this build's scanner-sim: a COM port is a dosdevices link to a simulator's
// pseudo-terminal, the data pipe a loopback TCP port. The cases are those of the Linux command
// lines that depend on the system layer. They run when VELCON_WIN_BIN_DIR names the cross-build's
// programs (the test command's Windows stage does), and are skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/sim_process.h"

namespace {

namespace fs = std::filesystem;

extern "C" char** environ;

// A program's run: exit code, output (standard output and error, without carriage returns),
// wall time and the processor time it used.
struct ProgramRun {
  int exitCode = -1;
  std::string output;
  uint64_t ms = 0;
  double cpuSeconds = 0;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs argv with the environment plus extra (NAME=value each) in folder, output to a file,
// waiting for its end in the kernel (a pidfd) for at most limitMs; killed after that.
ProgramRun RunProgram(std::vector<std::string> argv, const fs::path& folder,
                      const std::vector<std::string>& extra = {}, int limitMs = 60000) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // A file of this run's own: a server a run leaves behind keeps writing to the one it got.
  static int runs = 0;
  const fs::path outputFile = folder / ("output-" + std::to_string(++runs) + ".txt");

  ProgramRun run;
  const uint64_t start = platform::MonotonicMs();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execvpe(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  if (pid < 0) return run;
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd p{pidfd, POLLIN, 0};
  if (pidfd < 0 || ::poll(&p, 1, limitMs) <= 0) ::kill(pid, SIGKILL);
  if (pidfd >= 0) ::close(pidfd);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  run.ms = platform::MonotonicMs() - start;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.output = ReadText(outputFile);
  run.output.erase(std::remove(run.output.begin(), run.output.end(), '\r'), run.output.end());
  return run;
}

// The processor time used so far by every process of the Wine prefix (the wine server, the
// services), read from /proc.
double PrefixCpuSeconds(const std::string& prefix) {
  const std::string marker = "WINEPREFIX=" + prefix;
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  double total = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string env = ReadText(entry.path() / "environ");
    if (env.find(marker + '\0') == std::string::npos) continue;
    const std::string stat = ReadText(entry.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < stat.size() && fields.size() < 13) {
      const size_t space = stat.find(' ', at);
      fields.push_back(stat.substr(at, space - at));
      at = space == std::string::npos ? stat.size() : space + 1;
    }
    if (fields.size() == 13) total += (std::stod(fields[11]) + std::stod(fields[12])) / tick;
  }
  return total;
}

bool WineUsable() {
  const char* dir = std::getenv("VELCON_WIN_BIN_DIR");
  return dir != nullptr && *dir != '\0' && fs::exists(fs::path(dir) / "velcon-cli.exe");
}

// One Wine prefix for all cases: made once (wineboot), its server kept running between the
// programs, its serial ports only those the cases link, and the Windows programs copied to
// C:\velcon so that what Burnwell keeps beside itself stays in the prefix.
class WinePrefix : public testing::Environment {
 public:
  void SetUp() override {
    if (!WineUsable()) return;
    folder_ = fs::temp_directory_path() / ("velcon-wine-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "work");
    prefix_ = (folder_ / "prefix").string();
    ::setenv("WINEPREFIX", prefix_.c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    // No Mono or Gecko installers, no menu entries, and no windows on any display (as
    // scripts/wine-prefix.sh, which the Windows layer's tests share; this prefix is the cases'
    // own and keeps its server, started first, running through wineboot and every case).
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    ::unsetenv("DISPLAY");
    // The server stays between the programs (each would otherwise start one), and goes by
    // itself a minute after the last one should the test be stopped before its tear-down.
    fs::create_directories(prefix_);
    const ProgramRun keep = RunProgram({"wineserver", "-p60"}, folder_ / "work");
    ASSERT_EQ(keep.exitCode, 0) << keep.output;
    const ProgramRun boot = RunProgram({"wineboot", "-i"}, folder_ / "work", {}, 180000);
    ASSERT_EQ(boot.exitCode, 0) << boot.output;
    // The machine's own serial ports are not the simulators'.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(DosDevices(), ec)) {
      if (entry.path().filename().string().rfind("com", 0) == 0) fs::remove(entry.path(), ec);
    }
    WineReg({"delete", "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM", "/va", "/f"});
    fs::create_directories(ProgramFolder());
    for (const char* file : {"velcon-cli.exe", "burnwell-cli.exe", "libxpipe_op.dll"})
      fs::copy_file(fs::path(std::getenv("VELCON_WIN_BIN_DIR")) / file, ProgramFolder() / file,
                    fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    if (prefix_.empty()) return;
    RunProgram({"wineserver", "-k"}, folder_ / "work");
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  static fs::path DosDevices() { return fs::path(prefix_) / "dosdevices"; }
  static fs::path DriveC() { return fs::path(prefix_) / "drive_c"; }
  static fs::path ProgramFolder() { return DriveC() / "velcon"; }
  static const std::string& Prefix() { return prefix_; }
  static fs::path Work() { return folder_ / "work"; }
  // The folder Windows programs call %LOCALAPPDATA%.
  static fs::path LocalAppData() {
    const passwd* user = ::getpwuid(::getuid());
    return DriveC() / "users" / (user ? user->pw_name : "root") / "AppData" / "Local";
  }
  static ProgramRun WineReg(std::vector<std::string> args) {
    args.insert(args.begin(), {"wine", "reg"});
    return RunProgram(args, Work());
  }

 private:
  static inline fs::path folder_;
  static inline std::string prefix_;
};

const auto* const kPrefix = testing::AddGlobalTestEnvironment(new WinePrefix);

class Wine : public testing::Test {
 protected:
  void SetUp() override {
    if (!WineUsable()) GTEST_SKIP() << "VELCON_WIN_BIN_DIR names no Windows build";
  }

  // A simulator on a pseudo-terminal the prefix knows as COM<port>.
  static bool StartSim(testsupport::SimProcess& sim, int port,
                       const std::vector<std::string>& args = {}) {
    return sim.StartOnPort(WinePrefix::DosDevices(), port, args);
  }
  // A Windows program (velcon-cli or burnwell-cli) with its arguments.
  static ProgramRun Windows(const std::string& program, std::vector<std::string> args,
                            const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), {"wine", "C:\\velcon\\" + program + ".exe"});
    return RunProgram(args, WinePrefix::Work(), env);
  }
  // The Linux program of this build, finding COM<N> where the prefix has it.
  static ProgramRun Linux(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), std::string(std::getenv("VELCON_BIN_DIR")) + "/" + program);
    return RunProgram(args, WinePrefix::Work(),
                      {"VELCON_COM_DIR=" + WinePrefix::DosDevices().string(),
                       "XDG_STATE_HOME=" + (WinePrefix::Work() / "state").string()});
  }
  static std::string Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos ? part : "(missing) " + part + " in: " + text;
  }
};

TEST_F(Wine, ProbeFindsTheDevice) {
  testsupport::SimProcess sim;
  ASSERT_TRUE(StartSim(sim, 3));
  const ProgramRun run = Windows("velcon-cli", {"--port", "3", "probe"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Has(run.output, "COM3"), "COM3");
}

// A silent port ends the probe with the no-device code within its time-out, and the waits block
// in the system: the processor time of the program and the prefix's processes over the wait
// (the probe less one that fails at once) stays small, as on Linux.
TEST_F(Wine, SilentPortEndsWithinItsTimeOutWithoutSpinning) {
  testsupport::SimProcess sim;
  ASSERT_TRUE(StartSim(sim, 4, {"--fault", "silent"}));
  auto measured = [](const std::function<ProgramRun()>& run) {
    const double before = PrefixCpuSeconds(WinePrefix::Prefix());
    ProgramRun r = run();
    r.cpuSeconds += PrefixCpuSeconds(WinePrefix::Prefix()) - before;
    return r;
  };
  const ProgramRun none = measured([] { return Windows("velcon-cli", {"--port", "9", "probe"}); });
  const ProgramRun silent = measured([] {
    return Windows("velcon-cli", {"--port", "4", "probe"});
  });
  EXPECT_EQ(none.exitCode, 3) << none.output;
  EXPECT_EQ(silent.exitCode, 3) << silent.output;
  EXPECT_LT(silent.ms, 20000u);
  const ProgramRun linuxNone = Linux("velcon-cli", {"--port", "9", "probe"});
  const ProgramRun linuxSilent = Linux("velcon-cli", {"--port", "4", "probe"});
  EXPECT_EQ(linuxSilent.exitCode, 3) << linuxSilent.output;
  const double wineWait = silent.cpuSeconds - none.cpuSeconds;
  const double linuxWait = linuxSilent.cpuSeconds - linuxNone.cpuSeconds;
  std::printf(
      "silent-port probe: %llu ms; processor time over the wait %.3f s under Wine "
      "(%.3f s in all, %.3f s for a probe that fails at once), %.3f s on Linux (%llu ms)\n",
      static_cast<unsigned long long>(silent.ms), wineWait, silent.cpuSeconds, none.cpuSeconds,
      linuxWait, static_cast<unsigned long long>(linuxSilent.ms));
  RecordProperty("wine_wait_cpu_ms", static_cast<int>(wineWait * 1000));
  RecordProperty("linux_wait_cpu_ms", static_cast<int>(linuxWait * 1000));
  // Spinning through the wait would take about as much processor time as the wait lasts (some
  // 0.9 s); the whole silent probe, Wine's start included, takes a fraction of that. The
  // difference to the probe that fails at once is the figure to watch, but the start-up's own
  // spread (0.02 to 0.2 s on a busy machine) is too wide to hold it to 0.1 s here.
  EXPECT_LT(silent.cpuSeconds, 0.6);
}

TEST_F(Wine, ReadJsonEqualsTheLinuxBuilds) {
  testsupport::SimProcess sim;
  ASSERT_TRUE(StartSim(sim, 5, {"--firmware", "FW-WINE-5", "--esn", "ESN-WINE"}));
  const ProgramRun windows = Windows("velcon-cli", {"--port", "5", "read", "--json"});
  const ProgramRun linux = Linux("velcon-cli", {"--port", "5", "read", "--json"});
  ASSERT_EQ(linux.exitCode, 0) << linux.output;
  EXPECT_EQ(windows.exitCode, 0) << windows.output;
  EXPECT_EQ(Has(linux.output, "\"device.firmware_version\":\"FW-WINE-5\""),
            "\"device.firmware_version\":\"FW-WINE-5\"");
  EXPECT_EQ(windows.output, linux.output);
}

TEST_F(Wine, SetSendsItsExactBatch) {
  testsupport::SimProcess sim;
  const fs::path record = WinePrefix::Work() / "set.record";
  ASSERT_TRUE(StartSim(sim, 6, {"--record", record.string()}));
  const ProgramRun run = Windows("velcon-cli", {"--port", "6", "set", "code128.max_len=61"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Has(run.output, "Save Successfully!"), "Save Successfully!");
  std::vector<std::string> batches;
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("QXT", 0) == 0) batches.push_back(line);
  EXPECT_EQ(batches, std::vector<std::string>{"QXT0400040=061;"});
}

// The port list comes from the registry, as Windows keeps it.
TEST_F(Wine, ScanFindsTheDeviceAt9600With8N2) {
  testsupport::SimProcess sim;
  ASSERT_TRUE(StartSim(sim, 7, {"--line", "9600,8,N,2"}));
  const std::string key = "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM";
  const ProgramRun added =
      WinePrefix::WineReg({"add", key, "/v", "\\Device\\Serial7", "/d", "COM7", "/f"});
  ASSERT_EQ(added.exitCode, 0) << added.output;
  const ProgramRun run =
      Windows("velcon-cli", {"scan", "--baud", "9600", "--data-bits", "8", "--parity", "N"});
  WinePrefix::WineReg({"delete", key, "/v", "\\Device\\Serial7", "/f"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "COM7 9600 8N2\n");
}

TEST_F(Wine, PacketFlashArrivesByteForByte) {
  const fs::path received = WinePrefix::Work() / "boot-out";
  fs::create_directories(received);
  testsupport::SimProcess sim;
  ASSERT_TRUE(StartSim(sim, 8, {"--engine", "TK5182", "--boot-out", received.string()}));
  // A plain image: its first word names the packet upgrade, the rest is a pattern.
  std::vector<char> image(3000);
  uint32_t x = 0x9E3779B9u;
  for (auto& b : image) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x);
  }
  const char word[] = {0x55, 0x45, 0x58, 0x45};
  std::copy(word, word + 4, image.begin());
  std::ofstream(WinePrefix::DriveC() / "image.bin", std::ios::binary)
      .write(image.data(), static_cast<std::streamsize>(image.size()));

  const ProgramRun run = Windows("burnwell-cli", {"--port", "8", "flash", "C:\\image.bin"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Has(run.output, "engine TK5182 (packet upgrade)"), "engine TK5182 (packet upgrade)");
  const std::string part = ReadText(received / "part-1.bin");
  EXPECT_EQ(part.size(), image.size());
  EXPECT_TRUE(part == std::string(image.begin(), image.end())) << "part differs";
}

// The data pipe reaches the simulator over loopback TCP, the token in the user's local
// application data.
TEST_F(Wine, DataPipeOverTcp) {
  const fs::path folder = WinePrefix::LocalAppData() / "xpipe";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  testsupport::SimProcess sim;
  const bool started = sim.Start({"--xpipe", "127.0.0.1:0", "--firmware", "FW-WINE-PIPE"});
  ::unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(started);
  const std::vector<std::string> env = {"XPIPE_ADDRESS=" + sim.DevicePath()};
  const ProgramRun probe = Windows("velcon-cli", {"--usb", "probe"}, env);
  EXPECT_EQ(probe.exitCode, 0) << probe.output;
  const ProgramRun flasher = Windows("burnwell-cli", {"--usb", "probe"}, env);
  EXPECT_EQ(flasher.exitCode, 0) << flasher.output;
  EXPECT_EQ(Has(flasher.output, "FW-WINE-PIPE"), "FW-WINE-PIPE");
  // Without the token the library refuses, and says why.
  fs::remove(folder /
             ("xpipe-" + sim.DevicePath().substr(sim.DevicePath().rfind(':') + 1) + ".token"));
  const ProgramRun refused = Windows("velcon-cli", {"--usb", "probe"}, env);
  EXPECT_EQ(refused.exitCode, 3) << refused.output;
  EXPECT_EQ(Has(refused.output, "cannot read the data-pipe token"),
            "cannot read the data-pipe token");
}

}  // namespace
