// velcon-cli doctor against COM ports on pseudo-terminals: a free one, one another program
// holds, one this user may not open; the data pipe absent, answering and silent; the udev rule.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/private_com_dir.h"
#include "support/run_command.h"
#include "support/sim_process.h"

using testsupport::PrivateComDir;
using testsupport::SimProcess;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The advice the doctor has to give for a port this user may not open.
constexpr const char* kDialoutAdvice = "add yourself to the group dialout and log in again";

using CliRun = testsupport::CommandRun;

// prefix: a command put in front of velcon-cli (to run it as another user).
CliRun RunCli(const std::string& args, const std::string& prefix = "") {
  // prefix goes before the program, so either an environment assignment like "NAME=value " or a
  // command such as setpriv that runs velcon-cli as another user.
  return testsupport::RunCommand(prefix + testsupport::ProgramPath("velcon-cli") + " " + args);
}

// A pseudo-terminal whose device side we keep; its node is linked as dir/com<port>.
class PtyPort {
 public:
  // The device side is closed straight away and only the master is kept, which keeps the
  // pseudo-terminal alive; if openpty fails, Node() stays empty and no link is made, which the
  // tests check.
  PtyPort(const fs::path& dir, int port) {
    int slave = -1;
    char name[64] = {};
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
    ::close(slave);
    node_ = name;
    fs::create_symlink(node_, dir / ("com" + std::to_string(port)));
  }
  ~PtyPort() {
    // Closing the master removes the pseudo-terminal.
    if (master_ >= 0) ::close(master_);
  }
  const std::string& Node() const { return node_; }

 private:
  int master_ = -1;
  std::string node_;
};

// A shell that holds a node open until the object goes.
class Holder {
 public:
  // The child opens the node and then runs a shell that writes to fd 4 and reads stdin. The ready
  // pipe tells the parent the node is open, and the hold pipe keeps the shell waiting until the
  // destructor.
  explicit Holder(const std::string& node) {
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(node.c_str(), O_RDWR | O_NOCTTY);
      // Any failure makes the child exit without writing, so the parent's read sees end-of-file
      // and Ready() is false.
      if (fd < 0 || ::dup2(hold[0], 0) < 0 || ::dup2(ready[1], 4) < 0) ::_exit(1);
      ::close(hold[1]);
      ::execl("/bin/sh", "sh", "-c", "echo ready >&4; read line", static_cast<char*>(nullptr));
      ::_exit(1);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    char byte = 0;
    // The read returns 1 only after the shell has written. If the child died first, the parent has
    // already closed its own copy of ready[1], so read returns 0 and the parent does not block
    // forever.
    ready_ = ::read(ready[0], &byte, 1) == 1;  // the shell has the node open
    ::close(ready[0]);
  }
  ~Holder() {
    if (hold_ >= 0) ::close(hold_);  // the shell's read ends and it leaves
    // Reaps the shell, whose pid is the forked child's, since execl replaces the child's image.
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool Ready() const { return ready_; }
  int Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  bool ready_ = false;
};

// Linear search of the report's ports by COM number; nullptr when no entry matches.
const json* PortOf(const json& report, int com) {
  for (const json& port : report["ports"]) {
    if (port["com"] == com) return &port;
  }
  return nullptr;
}

// True when ModemManager runs with no ignore rules; the doctor then has something to report even
// when everything else is in order.
bool ModemManagerUnguarded(const json& report) {
  return report["modem_manager"]["running"] == true &&
         report["modem_manager"]["ignore_rules"].empty();
}

class Doctor : public ::testing::Test {
 protected:
  PrivateComDir dir_;
};

TEST_F(Doctor, NamesAFreePortAHeldOneAndOneThisUserMayNotOpen) {
  // COM3, COM4 and COM5 are links in the private folder, to a free pty, a held one and a locked
  // one.
  PtyPort free(dir_.Path(), 3), held(dir_.Path(), 4), locked(dir_.Path(), 5);
  ASSERT_FALSE(free.Node().empty());
  Holder holder(held.Node());
  ASSERT_TRUE(holder.Ready());
  // Mode 0 denies opening to anyone but root, which is why the COM5 check needs a plain user.
  ASSERT_EQ(::chmod(locked.Node().c_str(), 0), 0);
  const bool root = ::geteuid() == 0;  // root may open any node: a plain user then looks

  CliRun run = RunCli("--json doctor");
  // Any port with a problem makes the doctor exit 1 with "ok" false.
  EXPECT_EQ(run.exitCode, 1) << run.out;
  const json report = json::parse(run.out);
  EXPECT_EQ(report["ok"], false);
  // The report lists exactly the three links made in the private folder.
  ASSERT_EQ(report["ports"].size(), 3u) << run.out;

  const json* com3 = PortOf(report, 3);
  ASSERT_NE(com3, nullptr);
  EXPECT_EQ((*com3)["node"], free.Node());
  EXPECT_EQ((*com3)["may_open"], true);
  EXPECT_TRUE((*com3)["holder"].is_null());
  EXPECT_EQ((*com3)["busy"], false);
  EXPECT_TRUE((*com3)["problems"].empty()) << (*com3)["problems"];

  const json* com4 = PortOf(report, 4);
  ASSERT_NE(com4, nullptr);
  // The holder is the shell the Holder forked, so the doctor finds the process by its pid and
  // name.
  EXPECT_EQ((*com4)["holder"]["pid"], holder.Pid());
  EXPECT_EQ((*com4)["holder"]["name"], "sh");
  const std::string heldBy = "held by sh (pid " + std::to_string(holder.Pid()) + ")";
  ASSERT_EQ((*com4)["problems"].size(), 1u);
  EXPECT_NE((*com4)["problems"][0].get<std::string>().find(heldBy), std::string::npos);

  // The same findings for people.
  CliRun text = RunCli("doctor");
  // The plain-text report carries the same problem line and exit code as the JSON.
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_NE(text.out.find("COM4"), std::string::npos);
  EXPECT_NE(text.out.find(heldBy), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Needs attention:"), std::string::npos);

  // As root, the doctor is rerun as user 65534 with no groups, so COM5's mode actually denies
  // access; otherwise the first run already shows a plain user's view, and run is reused as is.
  if (root) {
    run = RunCli("--json doctor", "setpriv --reuid=65534 --regid=65534 --clear-groups ");
    ASSERT_FALSE(run.out.empty()) << "could not run velcon-cli as the user nobody";
    EXPECT_EQ(run.exitCode, 1);
  }
  const json asUser = json::parse(run.out);
  const json* com5 = PortOf(asUser, 5);
  ASSERT_NE(com5, nullptr) << run.out;
  EXPECT_EQ((*com5)["may_open"], false);
  // open_error is the system's text for EACCES, as strerror gives it.
  EXPECT_EQ((*com5)["open_error"], std::strerror(EACCES));
  ASSERT_FALSE((*com5)["problems"].empty());
  EXPECT_NE((*com5)["problems"][0].get<std::string>().find(kDialoutAdvice), std::string::npos);
}

// ModemManager runs as root: a plain user cannot see which process holds the port, but still
// learns that one does.
TEST_F(Doctor, APortHeldByAProgramThisUserCannotSeeIsReported) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hold a port out of another user's sight";
  PtyPort port(dir_.Path(), 3);
  // Mode 0666 lets the plain user open the node, so the problem found is the hold, not access
  // rights.
  ASSERT_EQ(::chmod(port.Node().c_str(), 0666), 0);
  const int held = ::open(port.Node().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  // TIOCEXCL makes further opens by non-root processes fail with EBUSY; the hold belongs to a root
  // process that the plain user cannot inspect.
  ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);

  // The descriptor is closed only after the run, so the port is held the whole time the doctor
  // looks.
  const CliRun run = RunCli("--json doctor", "setpriv --reuid=65534 --regid=65534 --clear-groups ");
  ::close(held);
  ASSERT_FALSE(run.out.empty()) << "could not run velcon-cli as the user nobody";
  EXPECT_EQ(run.exitCode, 1);
  const json report = json::parse(run.out);
  const json* com3 = PortOf(report, 3);
  ASSERT_NE(com3, nullptr);
  EXPECT_EQ((*com3)["may_open"], true);
  EXPECT_TRUE((*com3)["holder"].is_null());
  EXPECT_EQ((*com3)["busy"], true);
  ASSERT_EQ((*com3)["problems"].size(), 1u);
  EXPECT_NE((*com3)["problems"][0].get<std::string>().find("another user"), std::string::npos);
}

TEST_F(Doctor, ExitsZeroWhenThePortIsFreeAndTheDataPipeAnswers) {
  PtyPort free(dir_.Path(), 3);
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--xpipe", dir_.SocketPath()}));

  const CliRun run = RunCli("--json doctor");
  const json report = json::parse(run.out);
  EXPECT_EQ(report["data_pipe"]["socket"], dir_.SocketPath());
  EXPECT_EQ(report["data_pipe"]["present"], true);
  EXPECT_EQ(report["data_pipe"]["answering"], true);
  EXPECT_EQ(report["decoder"]["works"], true);
  EXPECT_EQ(report["decoder"]["program"], testsupport::ProgramPath("velcon-decoder"));
  // The data-pipe and decoder findings are checked first; an unguarded ModemManager would make the
  // doctor exit 1 on its own, so the rest is skipped then.
  if (ModemManagerUnguarded(report)) GTEST_SKIP() << "ModemManager runs here unguarded";
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(report["ok"], true);
  EXPECT_NE(RunCli("doctor").out.find("Nothing needs attention."), std::string::npos);
}

TEST_F(Doctor, ASocketWithNothingBehindItOrNoDeviceAtAllNeedsAttention) {
  // Nothing exists in the private folder yet: no port link and no socket.
  CliRun run = RunCli("--json doctor");  // no port, no socket
  EXPECT_EQ(run.exitCode, 1);
  json report = json::parse(run.out);
  EXPECT_EQ(report["data_pipe"]["present"], false);
  ASSERT_FALSE(report["problems"].empty());

  // A socket left behind by a program that has gone.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // At most sun_path size minus one bytes are copied, and addr{} zero-filled the rest, so the path
  // stays terminated.
  std::strncpy(addr.sun_path, dir_.SocketPath().c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  // A free port is there, so the port is not the thing missing.
  PtyPort free(dir_.Path(), 3);
  run = RunCli("--json doctor");
  EXPECT_EQ(run.exitCode, 1);
  report = json::parse(run.out);
  EXPECT_EQ(report["data_pipe"]["present"], true);
  EXPECT_EQ(report["data_pipe"]["answering"], false);
  EXPECT_FALSE(report["problems"].empty());
}

// A decoder helper that is missing or does not run (a broken installation) needs attention.
TEST_F(Doctor, ADecoderThatDoesNotRunNeedsAttention) {
  PtyPort free(dir_.Path(), 3);
  // One decoder path that does not exist and one program that runs but fails; both count as not
  // working.
  for (const char* decoder : {"/nonexistent/velcon-decoder", "/bin/false"}) {
    SCOPED_TRACE(decoder);
    // VELCON_DECODER, set only for this command, chooses the decoder the doctor tries.
    const std::string chosen = std::string("VELCON_DECODER=") + decoder + " ";
    const CliRun run = RunCli("--json doctor", chosen);
    EXPECT_EQ(run.exitCode, 1);
    const json report = json::parse(run.out);
    EXPECT_EQ(report["decoder"]["program"], decoder);
    EXPECT_EQ(report["decoder"]["works"], false);
    bool named = false;
    for (const json& problem : report["problems"]) {
      named = named || problem.get<std::string>().find("barcode decoder") != std::string::npos;
    }
    EXPECT_TRUE(named) << run.out;
    EXPECT_NE(RunCli("doctor", chosen).out.find(std::string(decoder) + ": does not run"),
              std::string::npos);
  }
}

TEST(DoctorUdevRule, PrintsTheRuleForAUsbIdAndRefusesBadIds) {
  // The ids are given in upper case and have to appear in lower case in the printed rule.
  const CliRun run = RunCli("doctor --print-udev-rule 1A86:7523 --com 7");
  EXPECT_EQ(run.exitCode, 0);
  for (const char* part :
       {"ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"7523\"", "ENV{ID_MM_DEVICE_IGNORE}=\"1\"",
        "GROUP=\"dialout\"", "SYMLINK+=\"velcon-COM7\"", "60-velcon-scanners.rules"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  }
  for (const char* bad :
       {"1a86", "xyz:7523", "12345:1", "1a86:", "1a86:7523 --com 0", "1a86:7523 --com 3 extra"}) {
    EXPECT_EQ(RunCli(std::string("doctor --print-udev-rule ") + bad).exitCode, 2) << bad;
  }
}

}  // namespace
