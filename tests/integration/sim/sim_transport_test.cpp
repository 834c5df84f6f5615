// scanner-sim on its transports: pty and data-pipe socket, line settings, faults, pictures and
// its life cycle, talked to byte by byte.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "platform/posix/wait.h"
#include "sim/listening_socket.h"
#include "sim_host.h"
#include "support/sim_process.h"
#include "xpipe/xpipe_op.h"

namespace {

using simtest::Bytes;
using simtest::Host;
using testsupport::SimProcess;

// The process id in the name keeps paths from test processes running at the same time apart.
std::string TempPath(const std::string& name) {
  return platform::PrivateTempDir() + "/" + name + "-" + std::to_string(::getpid());
}

// Returns the whole file as one string, or an empty string when the file cannot be opened.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SimPty, AnswersProbeFramedProbeAndFirmwareQuery) {
  SimProcess sim;
  const std::string record = TempPath("record");
  ASSERT_TRUE(sim.Start({"--record", record, "--firmware", "FW 1.2.3"}));
  Host host;
  ASSERT_TRUE(host.Open(sim.DevicePath()));

  ASSERT_TRUE(host.Send("?"));
  EXPECT_EQ(host.Read(1), Bytes{'!'});

  // The length 8 is given because the payload holds NUL bytes, which would end a string built from
  // a plain literal.
  ASSERT_TRUE(host.Send(simtest::RequestFrame(0x01, std::string("1000\0\0\0\0", 8))));
  EXPECT_EQ(host.Read(1), Bytes{0x06});

  // "G" answered by 02 00 LEN payload CHK, payload byte 0 uninterpreted, the text after it.
  ASSERT_TRUE(host.Send(simtest::QueryFrame("G")));
  // Reads up to 100 bytes and stops after 300 ms of quiet, so the whole answer is taken without
  // knowing its length first.
  const Bytes g = host.Read(100, 300);
  // The last byte is 0xFF XOR the two length bytes and every payload byte, which is the checksum
  // the frame must carry.
  const Bytes expected = {
      0x02, 0x00,
      0x00, 0x09,
      'G',  'F',
      'W',  ' ',
      '1',  '.',
      '2',  '.',
      '3',  0xFF ^ 0x00 ^ 0x09 ^ 'G' ^ 'F' ^ 'W' ^ ' ' ^ '1' ^ '.' ^ '2' ^ '.' ^ '3'};
  EXPECT_EQ(g, expected);

  host.Close();
  // The record holds one line per message: the probe as text, each frame as hex bytes; the query
  // frame's payload shows the leading '3' that QueryFrame adds.
  EXPECT_EQ(ReadText(record), "?\n7E 01 00 08 31 30 30 30 00 00 00 00 F6\n7E 00 00 02 33 47 89\n");
}

TEST(SimPty, IgnoresNoiseAndFramesWithABadChecksum) {
  SimProcess sim;
  ASSERT_TRUE(sim.Start({}));
  Host host;
  ASSERT_TRUE(host.Open(sim.DevicePath()));
  Bytes bad = simtest::QueryFrame("G");
  // Only the checksum byte is damaged, so the frame is otherwise well formed.
  bad.back() ^= 0x55;
  ASSERT_TRUE(host.Send(Bytes{0x00, 0xFF, 0x13}));
  ASSERT_TRUE(host.Send(bad));
  // Neither the noise nor the damaged frame gets any reply.
  EXPECT_TRUE(host.Read(1, 300).empty());
  // Still in step afterwards.
  ASSERT_TRUE(host.Send("?"));
  EXPECT_EQ(host.Read(1), Bytes{'!'});
}

TEST(SimPty, SurvivesTheHostClosingAndReopening) {
  SimProcess sim;
  const std::string dir = TempPath("comdir");
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  ASSERT_TRUE(sim.Start({"--link", dir + "/com3"}));
  // Three rounds open the same link path, each with a new Host.
  for (int round = 0; round < 3; ++round) {
    Host host;
    ASSERT_TRUE(host.Open(dir + "/com3")) << "round " << round;
    ASSERT_TRUE(host.Send("?"));
    EXPECT_EQ(host.Read(1), Bytes{'!'}) << "round " << round;
    // An answer the host never read must not greet the next host.
    ASSERT_TRUE(host.Send("?"));
    // Waits until the second answer is really on the line before the Host closes, so the next
    // round shows that an unread answer is discarded.
    ASSERT_TRUE(host.Port().WaitReadable(1000));
  }
  EXPECT_EQ(sim.Stop(), 0);
  struct stat st {};
  // lstat looks at the link itself rather than following it, so a dangling link would still be
  // found.
  EXPECT_NE(::lstat((dir + "/com3").c_str(), &st), 0) << "link left behind";
  ::rmdir(dir.c_str());
}

// A simulator that ends leaves the name to the one that took it over.
TEST(SimPty, LeavesALinkAnotherSimulatorTookOver) {
  const std::string dir = TempPath("comdir");
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  const std::string link = dir + "/com3";
  SimProcess first;
  SimProcess second;
  ASSERT_TRUE(first.Start({"--link", link}));
  // The second simulator takes over the same link path while the first is still running.
  ASSERT_TRUE(second.Start({"--link", link}));
  EXPECT_EQ(first.Stop(), 0);
  {
    Host host;
    ASSERT_TRUE(host.Open(link)) << "the second simulator's link went with the first";
    ASSERT_TRUE(host.Send("?"));
    EXPECT_EQ(host.Read(1), Bytes{'!'});
  }
  EXPECT_EQ(second.Stop(), 0);
  struct stat st {};
  EXPECT_NE(::lstat(link.c_str(), &st), 0) << "link left behind";
  ::rmdir(dir.c_str());
}

// The device answers only at its own baud rate and stop bits, including rates that have no
// classic termios code.
TEST(SimPty, LineSettingsMustMatch) {
  struct Case {
    int baud, stopBits;
    bool answers;
  };
  // Only the case with the simulator's own baud and stop bits expects the probe answer; each other
  // case changes one setting.
  const Case cases[] = {{14400, 2, true}, {9600, 2, false}, {14400, 1, false}, {115200, 2, false}};
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--line", "14400,8,N,2"}));
  for (const auto& c : cases) {
    Host host;
    platform::LineSettings line;
    line.baud = c.baud;
    line.stopBits = c.stopBits;
    // Opening succeeds at any settings; a mismatch shows only as silence.
    ASSERT_TRUE(host.Open(sim.DevicePath(), line));
    ASSERT_TRUE(host.Send("?"));
    EXPECT_EQ(host.Read(1, 300), c.answers ? Bytes{'!'} : Bytes{})
        << c.baud << " baud, " << c.stopBits << " stop bits";
  }
}

TEST(SimPty, UploadsPicturesAtTheSubsampledSize) {
  struct Case {
    std::string size;
    int shift;
    size_t bytes;
  };
  // A shift of n divides width and height by 2^n at one byte per pixel: 640x480 with shift 2 gives
  // 160 x 120 = 19200 bytes.
  const Case cases[] = {{"640x480", 0, 640 * 480},
                        {"640x480", 2, 160 * 120},
                        {"752x480", 1, 376 * 240},
                        {"1280x1024", 2, 320 * 256}};
  for (const auto& c : cases) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--image-size", c.size}));
    Host host;
    ASSERT_TRUE(host.Open(sim.DevicePath()));
    ASSERT_TRUE(host.Send(
        simtest::RequestFrame(0x00, std::string("5") + static_cast<char>(c.shift) + '\0')));
    // Asking for one byte more than expected makes an oversized upload show as a wrong size.
    const Bytes picture = host.Read(c.bytes + 1, 500);
    EXPECT_EQ(picture.size(), c.bytes) << c.size << " shift " << c.shift;
  }
}

TEST(SimFaults, EachFaultShowsOnTheWire) {
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--firmware", "0123456789"}));
  Host host;
  ASSERT_TRUE(host.Open(sim.DevicePath()));
  std::string payload;

  // Each fault is set, checked on the wire and cleared with "fault none" before the next one.
  EXPECT_EQ(sim.Command("fault silent"), "ok");
  ASSERT_TRUE(host.Send("?"));
  EXPECT_TRUE(host.Read(1, 300).empty());

  EXPECT_EQ(sim.Command("fault none"), "ok");
  EXPECT_EQ(sim.Command("fault garbage"), "ok");
  ASSERT_TRUE(host.Send("?"));
  const Bytes noise = host.Read(1);
  ASSERT_EQ(noise.size(), 1u);
  EXPECT_NE(noise[0], '!');

  EXPECT_EQ(sim.Command("fault none"), "ok");
  EXPECT_EQ(sim.Command("fault truncate"), "ok");
  ASSERT_TRUE(host.Send(simtest::QueryFrame("G")));
  EXPECT_EQ(host.Read(100, 300).size(), 8u);  // half of the 16-byte answer frame

  EXPECT_EQ(sim.Command("fault none"), "ok");
  EXPECT_EQ(sim.Command("fault corrupt"), "ok");
  EXPECT_FALSE(host.Query("G", &payload));  // checksum no longer matches

  EXPECT_EQ(sim.Command("fault none"), "ok");
  EXPECT_EQ(sim.Command("fault nak"), "ok");
  ASSERT_TRUE(host.Send(simtest::RequestFrame(0x00, "ESN=X1")));
  // While the nak fault is set, a request frame is answered with the single byte 0x15.
  EXPECT_EQ(host.Read(1), Bytes{0x15});

  EXPECT_EQ(sim.Command("fault none"), "ok");
  EXPECT_TRUE(host.Query("G", &payload));
  EXPECT_EQ(payload, "G0123456789");
  // rfind with position 0 is a starts-with check; an unknown fault name gets a reply starting with
  // "error".
  EXPECT_EQ(sim.Command("fault bogus").rfind("error", 0), 0u);
}

TEST(SimFaults, HangUpCutsAnAnswerShortAndTheNextOpenWorks) {
  SimProcess sim;
  const std::string dir = TempPath("hangdir");
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  ASSERT_TRUE(sim.Start({"--link", dir + "/com4", "--fault", "hangup:5"}));
  {
    Host host;
    ASSERT_TRUE(host.Open(dir + "/com4"));
    ASSERT_TRUE(host.Send(simtest::QueryFrame("G")));
    // The answer stops after 5 bytes, and the one second quiet time lets Read return after the
    // hang-up.
    EXPECT_EQ(host.Read(100, 1000).size(), 5u);
  }
  Host again;
  ASSERT_TRUE(again.Open(dir + "/com4"));
  ASSERT_TRUE(again.Send("?"));
  EXPECT_EQ(again.Read(1, 1000), Bytes{'!'});
  again.Close();
  sim.Stop();
  ::rmdir(dir.c_str());
}

TEST(SimFaults, DelayHoldsAnswersBack) {
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--fault", "delay:400"}));
  Host host;
  ASSERT_TRUE(host.Open(sim.DevicePath()));
  ASSERT_TRUE(host.Send("?"));
  EXPECT_TRUE(host.Read(1, 150).empty());  // not within the first 150 ms
  // The answer must still arrive within the next second.
  EXPECT_EQ(host.Read(1, 1000), Bytes{'!'});
}

TEST(SimXpipe, ServesOneHostAfterAnother) {
  SimProcess sim;
  const std::string socketPath = TempPath("xpipe.sock");
  ASSERT_TRUE(sim.Start({"--xpipe", socketPath}));
  EXPECT_EQ(sim.DevicePath(), socketPath);
  ::setenv("XPIPE_SOCKET", socketPath.c_str(), 1);
  for (int round = 0; round < 2; ++round) {
    const int32_t h = open_xpipe_ex(0, 0, 0, 0);
    ASSERT_NE(h, 0);
    EXPECT_EQ(get_xpipe_state_ex(h), 2);
    ASSERT_EQ(write_xpipe_ex("?", 1, h), 1);
    ASSERT_EQ(wait_xpipe_ex(h, 2000), 1);
    char c = 0;
    EXPECT_EQ(read_xpipe_ex(&c, 1, h, 0, 0), 1);
    EXPECT_EQ(c, '!') << "round " << round;
    EXPECT_EQ(close_xpipe_ex(h), 0);
  }
}

TEST(SimLifecycle, EndsCleanlyOnStdinEofAndRefusesBadOptions) {
  SimProcess sim;
  ASSERT_TRUE(sim.Start({}));
  // Closing the simulator's stdin must end it with exit status 0.
  EXPECT_EQ(sim.CloseStdinAndWait(), 0);

  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"--line", "9600,9,N,1"}, {"--fault", "hangup:x"}, {"--no-such-option"}}) {
    SimProcess refused;
    EXPECT_FALSE(refused.Start(bad)) << bad[0];
  }
}

TEST(SimState, ChangesSurviveARestartAndEveryMessageIsRecorded) {
  const std::string state = TempPath("state");
  const std::string record = TempPath("record2");
  {
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--state", state, "--record", record}));
    Host host;
    ASSERT_TRUE(host.Open(sim.DevicePath()));
    // Both assignments go in one batch; the semicolon inside the quoted text does not end it, and
    // the whole batch is acknowledged with 0x06.
    ASSERT_TRUE(host.Send("QXT0400040=060;0300000=\"A;B\";"));
    EXPECT_EQ(host.Read(1, 1000), Bytes{0x06});
    ASSERT_TRUE(host.Send("QXT0499990;"));
    // The second batch is refused with 0x15.
    EXPECT_EQ(host.Read(1, 1000), Bytes{0x15});
  }
  SimProcess again;
  // A new process given the same state file must answer with the values saved by the first one.
  ASSERT_TRUE(again.Start({"--state", state}));
  Host host;
  ASSERT_TRUE(host.Open(again.DevicePath()));
  std::string payload;
  ASSERT_TRUE(host.Query("A02", &payload));
  EXPECT_EQ(payload, "A02003C0001");
  ASSERT_TRUE(host.Query("7", &payload));
  // The literal is split so that the hex escape stops after 03; otherwise the following A, a hex
  // digit, would become part of the escape.
  EXPECT_EQ(payload.substr(0, 6), std::string("7\0\x03"
                                              "A;B",
                                              6));
  // The refused batch is recorded with the reason for the refusal added to its line.
  EXPECT_EQ(ReadText(record),
            "QXT0400040=060;0300000=\"A;B\";\nQXT0499990; [nak: code 0499990 not understood]\n");
  ::unlink(state.c_str());
  ::unlink(record.c_str());
}

TEST(SimState, InterfaceBatchIsAcknowledgedThenTheLineDropsAndTheNewBaudAnswers) {
  const std::string dir = TempPath("ifdir");
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--link", dir + "/com5", "--line", "9600,8,N,1"}));
  {
    Host host;
    ASSERT_TRUE(host.Open(dir + "/com5"));
    ASSERT_TRUE(host.Send("QXT0100080;"));
    // Two bytes are requested but only the ACK may arrive.
    EXPECT_EQ(host.Read(2, 1500), Bytes{0x06});  // the ACK, then nothing: the line is gone
  }
  platform::LineSettings fast;
  fast.baud = 115200;
  Host host;
  // The same link now answers at 115200.
  ASSERT_TRUE(host.Open(dir + "/com5", fast));
  ASSERT_TRUE(host.Send("?"));
  EXPECT_EQ(host.Read(1), Bytes{'!'});
  host.Close();
  sim.Stop();
  ::rmdir(dir.c_str());
}

TEST(SimScansOnTheLine, ControlSocketScansAndPeriodicScans) {
  SimProcess sim;
  const std::string control = TempPath("control.sock");
  ASSERT_TRUE(sim.Start({"--control", control}));
  Host host;
  ASSERT_TRUE(host.Open(sim.DevicePath()));

  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, control.c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Writes one command line and collects the reply up to the newline, giving up after 2 s without
  // input.
  auto command = [&](const std::string& line) {
    const std::string text = line + "\n";
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    std::string reply;
    char c;
    while (platform::WaitForInput(fd, 2000) && ::read(fd, &c, 1) == 1 && c != '\n') reply += c;
    return reply;
  };
  EXPECT_EQ(command("scan CODE128 HELLO 1"), "ok");
  // Each scan reaches the line as its data followed by CR LF.
  EXPECT_EQ(host.Read(9), simtest::ToBytes("HELLO 1\r\n"));
  EXPECT_EQ(command("burst EAN13 1 2"), "ok");
  EXPECT_EQ(host.Read(6), simtest::ToBytes("1\r\n2\r\n"));
  EXPECT_EQ(command("scanhex CODE128 41 00 42"), "ok");
  // scanhex sends the given bytes as they are, including the NUL.
  EXPECT_EQ(host.Read(5), (Bytes{'A', 0, 'B', '\r', '\n'}));
  EXPECT_EQ(command("raw 0102"), "ok");
  // raw sends the bytes with no CR LF.
  EXPECT_EQ(host.Read(2), (Bytes{1, 2}));
  EXPECT_EQ(command("scan CODE11 X").rfind("error", 0), 0u);
  EXPECT_EQ(command("nonsense").rfind("error", 0), 0u);
  ::close(fd);

  SimProcess periodic;
  // A scan every 50 ms; the watcher has to see two of them within the time Read allows.
  ASSERT_TRUE(periodic.Start({"--scan-every", "50", "--scan-data", "QR:TICK"}));
  Host watcher;
  ASSERT_TRUE(watcher.Open(periodic.DevicePath()));
  EXPECT_EQ(watcher.Read(12, 2000), simtest::ToBytes("TICK\r\nTICK\r\n"));
}

TEST(SimPicturesOnTheLine, CancelByteStopsAPacedUploadAndCutOffSendsPart) {
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--pace", "9600"}));
  Host host;
  ASSERT_TRUE(host.Open(sim.DevicePath()));
  ASSERT_TRUE(host.Send(simtest::RequestFrame(0x00, std::string("5\0\0", 3))));
  ASSERT_FALSE(host.Read(10, 2000).empty());
  // The byte 0x27, sent in the middle of the paced upload, stops it; fewer than half of the
  // picture's bytes may follow, and the probe afterwards shows the simulator is still in step.
  ASSERT_TRUE(host.Send(Bytes{0x27}));
  const Bytes rest = host.Read(640 * 480, 500);
  EXPECT_LT(rest.size(), 640u * 480u / 2);
  ASSERT_TRUE(host.Send("?"));
  EXPECT_EQ(host.Read(1, 1000), Bytes{'!'});

  SimProcess cut;
  ASSERT_TRUE(cut.Start({"--image-cut", "1000"}));
  Host viewer;
  ASSERT_TRUE(viewer.Open(cut.DevicePath()));
  // Shift 1 would give 320 x 240 bytes, but with --image-cut 1000 only the first 1000 arrive.
  ASSERT_TRUE(viewer.Send(simtest::RequestFrame(0x00, std::string("5\x01\0", 3))));
  EXPECT_EQ(viewer.Read(320 * 240, 500).size(), 1000u);
}

}  // namespace

namespace {

// True only when connect succeeds; the socket is closed either way.
bool ConnectTo(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// A host waits for the socket's path and connects at once: the path must never name a socket
// that is bound but not listening yet (the connect would be refused). It appears by a rename of a
// listening socket, never by its creation.
TEST(SimSocket, ThePathAppearsOnlyOnceTheSocketListens) {
  const std::string dir = TempPath("listen");
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  const std::string path = dir + "/sim.sock";
  std::string error;
  // Leaves a socket file bound at the path with nothing listening on it; the next ListenOnPath
  // call has to replace it.
  const int stale = sim::ListenOnPath(path, 1, 0177, &error);  // an earlier run's, left behind
  ASSERT_GE(stale, 0) << error;
  ::close(stale);

  // The watch starts after the stale socket exists, so only the second call's events are read.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  const int fd = sim::ListenOnPath(path, 4, 0177, &error);
  ASSERT_GE(fd, 0) << error;
  alignas(inotify_event) char events[4096];
  const ssize_t n = ::read(watch, events, sizeof events);
  ASSERT_GT(n, 0);
  int appeared = 0;
  // Events vary in length: each is the fixed header plus len bytes of name.
  for (ssize_t at = 0; at < n;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    if (event->len > 0 && std::string(event->name) == "sim.sock") {
      // The name must appear by a move into the directory, never by creation alone.
      EXPECT_TRUE(event->mask & IN_MOVED_TO) << std::hex << event->mask;
      ++appeared;
    }
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  EXPECT_EQ(appeared, 1);
  ::close(watch);

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The socket ends up at 0600, which is 0777 with the 0177 bits cleared.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(ConnectTo(path));
  ::close(fd);
  ::unlink(path.c_str());

  // Any other file at the path is left alone.
  std::ofstream(path) << "keep";
  // A regular file at the path makes ListenOnPath fail with "is not a socket" and leaves the
  // file's content untouched.
  EXPECT_LT(sim::ListenOnPath(path, 4, 0177, &error), 0);
  EXPECT_NE(error.find("is not a socket"), std::string::npos) << error;
  EXPECT_EQ(ReadText(path), "keep");
  std::filesystem::remove_all(dir);
}
