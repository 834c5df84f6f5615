// Where Velcon keeps its settings file and trace: the working directory when it holds a
// "./sysConf.txt", else the per-user folders, with nothing written to the working directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "link/discovery/sys_conf.h"
#include "link/io_log.h"
#include "link/velcon_files.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in its own temporary tree named after the process id, with the working directory
// moved into its "work" folder and the XDG config and state variables pointed at sibling folders,
// so the path lookups under test never reach the real home folders.
class FilePlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velcon-places-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "work");
    // The old working directory is kept so TearDown can step out of root_ before removing it.
    previous_ = fs::current_path();
    fs::current_path(root_ / "work");
    Keep("XDG_CONFIG_HOME", (root_ / "config").string());
    Keep("XDG_STATE_HOME", (root_ / "state").string());
  }
  void TearDown() override {
    fs::current_path(previous_);
    // Each kept variable is restored in the order it was kept. An empty saved value means it was
    // unset, so it is unset again; a variable that held an empty string also ends up unset.
    for (const auto& [name, value] : saved_) {
      if (value.empty()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
    }
    fs::remove_all(root_);
  }
  // Records the variable's old value before overwriting it, so TearDown can put it back.
  void Keep(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? old : "");
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  // A full connection, as the program goes through one: settings read, written, trace written.
  void ConnectAndLog() {
    (void)discovery::ReadSysConfHead();
    // Every test reads back this same line, so finding it in a file shows which settings file
    // received the write.
    ASSERT_TRUE(discovery::WriteSysConf("3;115200;8;1;0;:1;"));
    // The trace is opened at whatever IOLogPath answers now, after the settings have been read and
    // written as in a real connection.
    devlink::IOLog log(devlink::IOLogPath());
    const uint8_t probe = '?';
    ASSERT_TRUE(log.Append(&probe, 1, devlink::IOLog::kSent));
  }
  fs::path root_, previous_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(FilePlaces, AWorkingDirectoryWithASettingsFileKeepsBoth) {
  // A settings file in the working directory is what moves both paths to "./".
  std::ofstream("sysConf.txt") << "0;9600;8;1;0;:0;";
  EXPECT_EQ(devlink::SysConfPath(), "./sysConf.txt");
  EXPECT_EQ(devlink::IOLogPath(), "./IO.Log");
  ConnectAndLog();
  EXPECT_EQ(discovery::ReadSysConfHead("sysConf.txt"), "3;115200;8;1;0;:1;");
  EXPECT_TRUE(fs::exists("IO.Log"));
  // Neither per-user folder gets a copy when the working directory holds the settings file.
  EXPECT_FALSE(fs::exists(root_ / "config" / "Velcon" / "sysConf.txt"));
  EXPECT_FALSE(fs::exists(root_ / "state" / "Velcon" / "IO.Log"));
}

TEST_F(FilePlaces, WithoutOneThePerUserFoldersAreUsedAndTheWorkingDirectoryStaysEmpty) {
  EXPECT_EQ(devlink::SysConfPath(), (root_ / "config" / "Velcon" / "sysConf.txt").string());
  EXPECT_EQ(devlink::IOLogPath(), (root_ / "state" / "Velcon" / "IO.Log").string());
  ConnectAndLog();
  EXPECT_EQ(discovery::ReadSysConfHead(), "3;115200;8;1;0;:1;");
  EXPECT_TRUE(fs::exists(root_ / "state" / "Velcon" / "IO.Log"));
  // An empty "work" folder shows that neither the settings file nor the trace was created in the
  // working directory.
  EXPECT_TRUE(fs::is_empty(root_ / "work"));
}

TEST_F(FilePlaces, WithoutXdgVariablesTheHomeFoldersAreUsed) {
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_STATE_HOME");
  // With both XDG variables gone, HOME is pointed at root_, so the ".config" and ".local/state"
  // fallbacks are checked inside the temporary tree.
  Keep("HOME", root_.string());
  EXPECT_EQ(devlink::SysConfPath(), (root_ / ".config" / "Velcon" / "sysConf.txt").string());
  EXPECT_EQ(devlink::IOLogPath(), (root_ / ".local" / "state" / "Velcon" / "IO.Log").string());
  // Any state file name is expected to go into the same per-user state folder as the trace.
  EXPECT_EQ(devlink::VelconStatePath("window.ini"),
            (root_ / ".local" / "state" / "Velcon" / "window.ini").string());
}

}  // namespace
