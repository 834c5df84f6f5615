// The data pipe lets in only its owner: the default socket lies in a private folder, a folder
// another user could have prepared is refused, and so is a socket another user serves.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/sim_process.h"
#include "xpipe/xpipe_op.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // standard output and error
};

ProgramRun RunProgram(const std::string& name, const std::string& args) {
  const char* bin = std::getenv("VELCON_BIN_DIR");
  const std::string command = std::string(bin ? bin : ".") + "/" + name + " " + args + " 2>&1";
  ProgramRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Each test gets a TMPDIR of its own and neither XPIPE_SOCKET nor XDG_RUNTIME_DIR, so the
// default folder is <tmp>/xpipe-<uid>.
class XpipePrivate : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("velcon-xpipe-it-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    Save("XPIPE_SOCKET");
    Save("XDG_RUNTIME_DIR");
    Save("TMPDIR");
    ::unsetenv("XPIPE_SOCKET");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    sim_.Stop();
    for (const auto& [name, value] : saved_) {
      if (value.has_value())
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Save(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  fs::path DefaultFolder() const { return dir_ / ("xpipe-" + std::to_string(::getuid())); }

  fs::path dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  testsupport::SimProcess sim_;
};

TEST_F(XpipePrivate, DefaultSocketLiesInAPrivateFolder) {
  EXPECT_EQ(std::string(xpipe_default_socket_path()), (DefaultFolder() / "xpipe.sock").string());
  ASSERT_NE(xpipe_socket_path_ex(), nullptr) << XpipeRefusal();
  EXPECT_EQ(ModeOf(DefaultFolder()), 0700u);

  // A per-user runtime folder is preferred when the session has one.
  const fs::path runtime = dir_ / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(std::string(xpipe_socket_path_ex()), (runtime / "xpipe.sock").string());
}

// The simulator serves the default path with a socket only its user may use, and the programs
// find it there.
TEST_F(XpipePrivate, SimulatorSocketIsItsOwnersOnly) {
  ASSERT_TRUE(sim_.Start({"--xpipe", "default"}));
  EXPECT_EQ(sim_.DevicePath(), (DefaultFolder() / "xpipe.sock").string());
  EXPECT_EQ(ModeOf(sim_.DevicePath()), 0600u);
  EXPECT_EQ(ModeOf(DefaultFolder()), 0700u);
  const ProgramRun probe = RunProgram("burnwell-cli", "--usb probe");
  EXPECT_EQ(probe.exitCode, 0) << probe.output;
}

TEST_F(XpipePrivate, FolderOthersCouldHavePreparedIsRefused) {
  struct Case {
    const char* what;
    bool needsRoot;
    std::function<void(const fs::path&)> spoil;
    const char* refusal;
  };
  const Case cases[] = {
      {"writable by others", false, [](const fs::path& folder) { ::chmod(folder.c_str(), 0777); },
       "may be written by other"},
      {"writable by the group", false,
       [](const fs::path& folder) { ::chmod(folder.c_str(), 0770); }, "may be written by other"},
      {"owned by another user", true,
       [](const fs::path& folder) {
         ASSERT_EQ(::chown(folder.c_str(), kNobody, kNogroup), 0);
         ::chmod(folder.c_str(), 0700);
       },
       "belongs to user 65534"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && ::geteuid() != 0) continue;
    fs::remove_all(DefaultFolder());
    fs::create_directories(DefaultFolder());
    c.spoil(DefaultFolder());
    EXPECT_EQ(xpipe_socket_path_ex(), nullptr);
    EXPECT_EQ(open_xpipe_ex(0, 0, 0, 0), 0);
    EXPECT_NE(XpipeRefusal().find(c.refusal), std::string::npos) << XpipeRefusal();
    const ProgramRun read = RunProgram("velcon-cli", "--usb read");
    EXPECT_EQ(read.exitCode, 3) << read.output;
    EXPECT_NE(read.output.find(c.refusal), std::string::npos) << read.output;
  }
}

// A scanner stand-in run by another user is never talked to, even at the path the caller chose.
TEST_F(XpipePrivate, ServerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "starting a server as another user needs root";
  const fs::path theirs = dir_ / "theirs";
  fs::create_directories(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNogroup), 0);
  const std::string socket = (theirs / "xpipe.sock").string();
  sim_.RunUnder({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  ASSERT_TRUE(sim_.Start({"--xpipe", socket}));
  ::setenv("XPIPE_SOCKET", socket.c_str(), 1);

  EXPECT_EQ(open_xpipe_ex(0, 0, 0, 0), 0);
  EXPECT_NE(XpipeRefusal().find("served by user 65534"), std::string::npos) << XpipeRefusal();
  for (const char* command : {"velcon-cli --usb read", "burnwell-cli --usb probe"}) {
    const std::string text(command);
    const size_t space = text.find(' ');
    const ProgramRun run = RunProgram(text.substr(0, space), text.substr(space + 1));
    EXPECT_EQ(run.exitCode, 3) << command << ": " << run.output;
    EXPECT_NE(run.output.find("served by user 65534, not by you"), std::string::npos)
        << command << ": " << run.output;
  }
}

}  // namespace
