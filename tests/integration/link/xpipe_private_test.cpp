// The data pipe lets in only its owner: the default socket lies in a private folder, a folder
// another user could have prepared is refused, and so is a socket another user serves. Over
// loopback TCP the two ends prove they belong to one user with the token in that folder.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/run_command.h"
#include "support/sim_process.h"
#include "xpipe/xpipe_op.h"
#include "xpipe/xpipe_token.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// What a program printed (standard output and error, in out) and how it ended.
using ProgramRun = testsupport::CommandRun;

ProgramRun RunProgram(const std::string& name, const std::string& args) {
  return testsupport::RunCommand(testsupport::ProgramPath(name) + " " + args,
                                 testsupport::Errors::kWithOutput);
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

int PortOf(const std::string& address) {
  return std::stoi(address.substr(address.rfind(':') + 1));
}

// A connection to a loopback port; -1 when none.
int ConnectTo(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Takes what the peer sends until it closes the connection (true) or timeoutMs passes (false).
bool ClosedByPeer(int fd, int timeoutMs, std::string* received) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return true;
    received->append(buffer, static_cast<size_t>(n));
  }
}

// A data-pipe server of the wrong kind on a loopback port, with a token of this user's in place:
// it takes each host's token, then answers as told and keeps the connection until the host
// closes it.
class FakeTcpServer {
 public:
  enum class Answer { kNothing, kClose, kSomethingElse };

  FakeTcpServer(const fs::path& tokenFolder, Answer answer) : answer_(answer) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(listener_, 4), 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size);
    port_ = ntohs(addr.sin_port);
    fs::create_directories(tokenFolder);
    fs::permissions(tokenFolder, fs::perms::owner_all);
    const fs::path token = tokenFolder / xpipe::TokenFileName(port_);
    std::ofstream(token) << kToken << "\n";
    fs::permissions(token, fs::perms::owner_read | fs::perms::owner_write);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeTcpServer() {
    ::shutdown(listener_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    ::close(listener_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // What each host sent before the server's answer.
  std::vector<std::string> Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

  static constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

 private:
  void Serve() {
    for (;;) {
      const int host = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (host < 0) return;
      std::string sent(xpipe::kTokenLength, '\0');
      const ssize_t n = ::recv(host, sent.data(), sent.size(), MSG_WAITALL);
      sent.resize(n > 0 ? static_cast<size_t>(n) : 0);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(sent);
      }
      if (answer_ == Answer::kSomethingElse) ::send(host, "XPIPE-NO", 8, MSG_NOSIGNAL);
      std::string rest;
      if (answer_ != Answer::kClose) ClosedByPeer(host, 10000, &rest);
      ::close(host);
    }
  }

  Answer answer_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> received_;
};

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
    Save("XPIPE_ADDRESS");
    ::unsetenv("XPIPE_ADDRESS");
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
  EXPECT_EQ(probe.exitCode, 0) << probe.out;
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
    EXPECT_EQ(read.exitCode, 3) << read.out;
    EXPECT_NE(read.out.find(c.refusal), std::string::npos) << read.out;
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
    EXPECT_EQ(run.exitCode, 3) << command << ": " << run.out;
    EXPECT_NE(run.out.find("served by user 65534, not by you"), std::string::npos)
        << command << ": " << run.out;
  }
}

}  // namespace

namespace {

// Over TCP the simulator puts its token where only its user may read it, the programs find it
// there, and it goes when the simulator ends.
TEST_F(XpipePrivate, TcpPipeWorksWithTheTokenInThePrivateFolder) {
  ASSERT_TRUE(sim_.Start({"--xpipe", "127.0.0.1:0", "--firmware", "FW-TCP-1"}));
  const std::string address = sim_.DevicePath();
  const fs::path token = DefaultFolder() / xpipe::TokenFileName(PortOf(address));
  EXPECT_EQ(ModeOf(DefaultFolder()), 0700u);
  EXPECT_EQ(ModeOf(token), 0600u);
  ::setenv("XPIPE_ADDRESS", address.c_str(), 1);

  const ProgramRun probe = RunProgram("velcon-cli", "--usb --json probe");
  EXPECT_EQ(probe.exitCode, 0) << probe.out;
  EXPECT_NE(probe.out.find("\"link_kind\":1"), std::string::npos) << probe.out;
  const ProgramRun read = RunProgram("velcon-cli", "--usb read --json");
  EXPECT_EQ(read.exitCode, 0) << read.out;
  EXPECT_EQ(read.out.rfind("{\"complete\":true", 0), 0u) << read.out;
  const ProgramRun flasher = RunProgram("burnwell-cli", "--usb probe");
  EXPECT_EQ(flasher.exitCode, 0) << flasher.out;
  EXPECT_NE(flasher.out.find("FW-TCP-1"), std::string::npos) << flasher.out;

  // "default" serves where XPIPE_ADDRESS points.
  sim_.Stop();
  EXPECT_FALSE(fs::exists(token));
  ASSERT_TRUE(sim_.Start({"--xpipe", "default"}));
  EXPECT_EQ(sim_.DevicePath(), address);
}

// A connection is a host only once its first bytes are the token: anything else is closed
// without an acknowledgement or a device byte, and the right host still gets in afterwards.
TEST_F(XpipePrivate, TcpConnectionWithoutTheTokenIsClosed) {
  ASSERT_TRUE(sim_.Start({"--xpipe", "127.0.0.1:0"}));
  const int port = PortOf(sim_.DevicePath());
  const struct {
    const char* what;
    std::string first;
  } cases[] = {
      {"a wrong token", std::string(xpipe::kTokenLength, 'a')},
      {"a device command", "?"},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = ConnectTo(port);
    ASSERT_GE(fd, 0);
    if (!c.first.empty()) ::send(fd, c.first.data(), c.first.size(), MSG_NOSIGNAL);
    std::string received;
    EXPECT_TRUE(ClosedByPeer(fd, 10000, &received));
    EXPECT_EQ(received, "");
    ::close(fd);
  }
  // A connection that stays silent holds up the next host only until its token is overdue.
  ::setenv("XPIPE_ADDRESS", sim_.DevicePath().c_str(), 1);
  const int squatter = ConnectTo(port);
  ASSERT_GE(squatter, 0);
  const ProgramRun probe = RunProgram("velcon-cli", "--usb probe");
  ::close(squatter);
  EXPECT_EQ(probe.exitCode, 0) << probe.out;
}

// A server that takes the token but does not acknowledge it is refused, within the handshake's
// time-out when it stays silent; both programs say why and end with the no-device code.
TEST_F(XpipePrivate, TcpServerThatDoesNotAcknowledgeIsRefused) {
  const struct {
    FakeTcpServer::Answer answer;
    const char* refusal;
    bool programs;
  } cases[] = {
      {FakeTcpServer::Answer::kNothing, "did not acknowledge the token within 2000 ms", true},
      {FakeTcpServer::Answer::kClose, "closed the connection without acknowledging", false},
      {FakeTcpServer::Answer::kSomethingElse, "something other than its acknowledgement", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    FakeTcpServer server(DefaultFolder(), c.answer);
    ::setenv("XPIPE_ADDRESS", server.Address().c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(open_xpipe_ex(0, 0, 0, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_NE(XpipeRefusal().find(c.refusal), std::string::npos) << XpipeRefusal();
    ASSERT_FALSE(server.Received().empty());
    EXPECT_EQ(server.Received()[0], FakeTcpServer::kToken);
    if (!c.programs) continue;
    for (const char* program : {"velcon-cli", "burnwell-cli"}) {
      const ProgramRun run = RunProgram(program, "--usb probe");
      EXPECT_EQ(run.exitCode, 3) << program << ": " << run.out;
      EXPECT_NE(run.out.find(c.refusal), std::string::npos) << program << ": " << run.out;
    }
  }
}

// The host sends its token only to a loopback address and only one that no one else could have
// read or written.
TEST_F(XpipePrivate, TcpHostRefusesTokenOthersCouldSeeOrAnAddressOffTheMachine) {
  ASSERT_TRUE(sim_.Start({"--xpipe", "127.0.0.1:0"}));
  const std::string address = sim_.DevicePath();
  const fs::path token = DefaultFolder() / xpipe::TokenFileName(PortOf(address));
  const struct {
    const char* what;
    std::string address;
    std::function<void()> spoil;
    const char* refusal;
  } cases[] = {
      {"token readable by others", address, [&] { ::chmod(token.c_str(), 0644); },
       "is open to other users"},
      {"no token", address, [&] { fs::remove(token); }, "cannot read the data-pipe token"},
      {"address off the machine", "192.0.2.7:" + std::to_string(PortOf(address)), [] {},
       "is not a loopback address"},
      {"no address", "scanner", [] {}, "is not HOST:PORT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    ::setenv("XPIPE_ADDRESS", c.address.c_str(), 1);
    const ProgramRun run = RunProgram("velcon-cli", "--usb probe");
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.out.find(c.refusal), std::string::npos) << run.out;
  }
}

}  // namespace
