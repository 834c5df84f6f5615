// The three upgrade protocols against devices scripted byte by byte in the test (not scanner-sim),
// so that a misreading shared by Burnwell and the simulator still shows: every byte the host sends
// is checked against the layout worked out by hand, and the device answers only what a boot loader
// answers.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "common/crc32.h"
#include "flasher/kit_ov3_ugd.h"
#include "flasher/kit_ugd.h"
#include "flasher/kit_usb_ugd.h"
#include "support/pty_peer.h"

using testsupport::PtyPeer;

namespace flasher {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Port number that both the pseudo-terminal peer and each upgrade object are given; the upgrade
// logs show it as COM7.
constexpr int kPort = 7;

// Byte i is seed + 7*i modulo 256, e.g. seed 0x05 gives 0x05, 0x0C, 0x13. Because 7 is odd the
// pattern repeats only every 256 bytes, so data shifted by a few bytes inside a frame compares
// unequal.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

// Creates missing parent directories first, so the loader can be placed under the data directory.
// It truncates, so a rerun in the same directory never leaves old tail bytes.
void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Reads the whole file as bytes. A log that was never written reads as an empty string, and the
// find checks then fail with the empty log printed.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// CRC-32 over only the first n bytes, so a captured frame can be checked against the checksum that
// follows its own header and data.
uint32_t Crc(const Bytes& b, size_t n) {
  return common::Crc32(b.data(), n);
}

// Big-endian split, e.g. 0x12345678 gives 12 34 56 78, as the packet protocol sends its CRC.
Bytes Msb(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}
// Little-endian split, e.g. 0x12345678 gives 78 56 34 12, as the bulk protocol sends its sizes and
// CRC.
Bytes Lsb(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A device played by the test: Feed() gets every byte the host sends, in order, and answers
// through the peer. What it parsed is kept for the checks.
class ScriptedDevice {
 public:
  // Devices are owned through unique_ptr<ScriptedDevice>, so the derived destructor must be
  // reached through the base.
  virtual ~ScriptedDevice() = default;
  // Runs on the peer's thread. Every byte is parsed under the device mutex, so the test thread,
  // which holds the same mutex while reading the public fields, never sees a half-parsed frame.
  void OnChunk(PtyPeer& peer, const Bytes& chunk) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Feed may answer through peer.Send while the lock is still held, so the answers to one
      // chunk go out in byte order.
      for (uint8_t b : chunk) Feed(peer, b);
    }
    // Notifies after the lock is released, so a waiter woken here can take the mutex at once and
    // re-check its condition.
    changed_.notify_all();
  }
  // Tests lock this before reading what the device recorded, because chunks can still arrive after
  // the upgrade call returns.
  std::mutex& Mutex() { return mutex_; }
  // Waits (bounded) until the device has seen what cond looks for.
  template <typename Cond>
  bool WaitUntil(Cond cond) {
    // wait_for with a predicate evaluates cond under the lock after each notify. It returns the
    // predicate's last value, so it gives false only if five seconds pass without cond holding.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), cond);
  }

 protected:
  // Gets one byte at a time, so each state machine works the same however the pseudo-terminal
  // splits the host's writes into chunks.
  virtual void Feed(PtyPeer& peer, uint8_t b) = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
};

class WireScriptTest : public ::testing::Test {
 protected:
  // Points VELCON_COM_DIR at the same com directory the peer is created in, and XDG_DATA_HOME at
  // the data directory where the loader test places its RAM loader file.
  void SetUp() override {
    fs::create_directories(dir_ / "com");
    ::setenv("VELCON_COM_DIR", (dir_ / "com").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  }
  // Drops the peer before the directory is removed, so its thread stops feeding a device while the
  // files under it disappear.
  void TearDown() override {
    peer_.reset();
    ::unsetenv("VELCON_COM_DIR");
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Each call replaces any previous peer on kPort. The lambda keeps only a raw pointer, which
  // works because the device lives in devices_ for the whole test.
  void Attach(ScriptedDevice* device) {
    peer_ = std::make_unique<PtyPeer>(
        dir_ / "com", kPort, [device](PtyPeer& p, const Bytes& c) { device->OnChunk(p, c); });
    // Stops before the upgrade opens the port if the pseudo-terminal could not be set up.
    ASSERT_TRUE(peer_->Ok());
  }
  // The fixture owns the devices, so that each outlives the peer thread that feeds it (a local
  // device died at the end of the test while a late chunk could still reach it).
  template <typename Device>
  Device& NewDevice() {
    // The static_cast is correct because the element just pushed was created as Device.
    devices_.push_back(std::make_unique<Device>());
    return static_cast<Device&>(*devices_.back());
  }
  std::string LogPath() const { return (dir_ / "UpgradeLog.log").string(); }
  std::string Log() const { return ReadText(LogPath()); }

  // Unique for each process and test name, so concurrent test binaries and successive tests never
  // share a port directory or log.
  fs::path dir_ =
      fs::temp_directory_path() / ("burnwell-wire-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::vector<std::unique_ptr<ScriptedDevice>> devices_;  // declared first: outlives peer_
  std::unique_ptr<PtyPeer> peer_;
};

// ---------------------------------------------------------------------------------------------
// Loader upgrade: '<', the 2048-byte RAM loader, '%' handshake (big frames), '?' '*', the address
// and frame count echoed byte by byte, XOR frames, '$' '%' '@'.

class LoaderDevice : public ScriptedDevice {
 public:
  // loader collects exactly 2048 bytes. address and frameCount get two echoed bytes each, high
  // byte first, e.g. 0x0203 arrives as 02 03.
  Bytes loader, address, frameCount;
  // Only accepted frames are kept here. A refused frame is removed again before the count is
  // compared.
  std::vector<Bytes> frames;
  // How many times the first frame is answered with '!' instead of '*'. The host must then send it
  // again and count one error.
  int rejectFirstFrame = 0;
  // Frame data length. A frame on the wire is a lead byte, frameSize data bytes and one XOR byte.
  // '%' switches it from 14 to 254.
  size_t frameSize = 14;

 protected:
  // Walks through step_ once per byte: wait for a probe, take the loader, handshake, read the four
  // parameter bytes, then take frames until the promised count is reached.
  void Feed(PtyPeer& peer, uint8_t b) override {
    switch (step_) {
      case 0:  // boot loader waiting: a probe gets '<'
        if (b == '?') {
          peer.Send({'<'});
          step_ = 1;
        }
        return;
      case 1:  // probes still on their way, then the loader
        // Extra '?' probes that were already on their way are dropped only before the first loader
        // byte. A loader starting with '?' would lose that byte; the test's pattern starts with
        // 0x31.
        if (loader.empty() && b == '?') return;
        loader.push_back(b);
        // The loader length is fixed at 2048 bytes, so step 2 begins right after the last of them.
        if (loader.size() == 2048) step_ = 2;
        return;
      case 2:  // at the working baud: '%' asks for big frames, '?' starts the parameters
        // A '%' echo grants big frames. A host that skips it keeps 14-byte frames.
        if (b == '%') {
          frameSize = 254;
          peer.Send({'%'});
        } else if (b == '?') {
          peer.Send({'*'});
          step_ = 3;
        }
        return;
      case 3:
        // Repeated '?' before the first address byte are each answered '*', so the host can ask
        // again without a byte being taken as the address.
        if (address.empty() && b == '?') {
          peer.Send({'*'});
          return;
        }
        // Every parameter byte is echoed before being stored, so the host can compare the echo
        // with what it sent.
        peer.Send({b});
        (address.size() < 2 ? address : frameCount).push_back(b);
        // After the fourth byte, e.g. 02 03 00 02, the address is 0x0203 and two frames are
        // expected.
        if (frameCount.size() == 2) step_ = 4;
        return;
      case 4:
        current_.push_back(b);
        // For big frames a frame is complete at 256 bytes: 0x02, 254 data bytes, XOR byte.
        if (current_.size() < frameSize + 2) return;
        frames.push_back(current_);
        current_.clear();
        // Only the first frame is refused, and only while the counter lasts. Popping it keeps
        // frames.size() from advancing, so the resent copy becomes frames[0].
        if (rejectFirstFrame > 0 && frames.size() == 1) {
          --rejectFirstFrame;
          frames.pop_back();
          peer.Send({'!'});
          return;
        }
        peer.Send({'*'});
        // Frame count read high byte first, e.g. 00 02 gives 2. The closing sequence follows the
        // '*' for the last frame.
        if (static_cast<int>(frames.size()) == frameCount[0] * 256 + frameCount[1]) {
          peer.Send({'$', '$', '%', '@'});
          step_ = 5;
        }
        return;
      // After the closing sequence the device ignores anything more the host sends.
      default:
        return;
    }
  }

 private:
  // 0 waits for a probe, 1 takes the loader, 2 handshakes, 3 takes parameters, 4 takes frames, 5
  // is finished.
  int step_ = 0;
  Bytes current_;
};

TEST_F(WireScriptTest, LoaderUpgradeBytes) {
  const Bytes ram = Pattern(2048, 0x31);
  // The upgrade loads the RAM loader for kLoader7312Sst from here. The later check that
  // device.loader equals ram shows this file's bytes went out.
  WriteFileBytes(dir_ / "data" / "Burnwell" / "7312SST-D.bin", ram);
  // 300 bytes at 254 per frame need two frames: 254 bytes, then 46.
  const Bytes part = Pattern(300, 0x05);
  WriteFileBytes(dir_ / "part.bin", part);
  LoaderDevice& device = NewDevice<LoaderDevice>();
  // Refusing the first frame once must end as exactly one counted error with no change to the data
  // the device keeps.
  device.rejectFirstFrame = 1;
  Attach(&device);

  CvKitUgd upgrade(LogPath());
  upgrade.SetPort(kPort);
  upgrade.SetLoaderName(kLoader7312Sst);
  upgrade.SetPartPath((dir_ / "part.bin").string());
  // 0x0203 is 515, which is how the log reports it.
  upgrade.SetAddress(0x0203);
  // On failure the whole upgrade log is printed.
  ASSERT_EQ(upgrade.RunLoaderUpgrade(), kUpgradeOk) << Log();

  std::lock_guard<std::mutex> lock(device.Mutex());
  EXPECT_EQ(device.loader, ram);
  EXPECT_EQ(device.address, (Bytes{0x02, 0x03}));
  EXPECT_EQ(device.frameCount, (Bytes{0x00, 0x02}));  // 300 bytes in 254-byte frames
  ASSERT_EQ(device.frames.size(), 2u);
  for (size_t f = 0; f < 2; ++f) {
    const Bytes& frame = device.frames[f];
    // The second frame is also 256 bytes, although only 46 part bytes are left. Its remaining
    // bytes are checked only through the XOR byte.
    ASSERT_EQ(frame.size(), 256u);
    EXPECT_EQ(frame[0], 0x02);
    // The check byte is the XOR of the lead byte 0x02 and the 254 data bytes.
    uint8_t sum = 0x02;
    for (size_t i = 1; i < 255; ++i) sum ^= frame[i];
    EXPECT_EQ(frame[255], sum) << f;
  }
  EXPECT_TRUE(std::equal(part.begin(), part.begin() + 254, device.frames[0].begin() + 1));
  EXPECT_TRUE(std::equal(part.begin() + 254, part.end(), device.frames[1].begin() + 1));
  // The one error comes from the refused first frame.
  EXPECT_EQ(upgrade.ErrorCount(), 1);
  EXPECT_EQ(upgrade.State(), kStateFinished);
  // Counts part bytes only. The padding in the second frame and the resent first frame add
  // nothing.
  EXPECT_EQ(upgrade.BytesSent(), 300);
  // Each fragment is searched on its own, so output between them, such as progress updates, can
  // vary; their order is not checked.
  const std::string log = Log();
  for (const char* text :
       {"Initial Param ....SUCCESSED!\r\nOpen COM7 With 9600 ....OK!\r\nProbing .[<].OK!\r\n",
        "\rSend Proxy ...100%\r\nModify COM7 Baudrate 9600 to 115200 ....OK!\r\nHandShake....Big "
        "Frame.....OK!\r\nSetting Address = 515 ....OK!\r\nSetting Frames = 0x0002 ....OK!\r\n"
        "Frame Size = 0x00FE ....OK!\r\nUpgrade Data....\r\n",
        "\rSend : 100% errors: 1\r\nErasing flash ..OK!\r\nProgramming .OK!\r\n\r\n=== DOWNLOAD "
        "FINISHED(SUCCESSFUL)! ===\r\n\n===== End: "}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n--- log:\n" << log;
  }
}

// ---------------------------------------------------------------------------------------------
// Packet upgrade on a real serial port: "#COMM" baud change, '%' handshake, the three queries,
// the parameter commands in their order, CRC-32 frames (most significant byte first), '*' '^'.

class PacketDevice : public ScriptedDevice {
 public:
  // Text of each command packet, in the order received, including the queries and the final
  // "@Exit".
  std::vector<std::string> commands;
  std::vector<Bytes> frames;
  // Answers to the three version queries; the test finds them again in the log.
  std::string os = "NO OS", boot = "TK4851 BOOT v2.0", hard = "TK4851 v1.0";
  // Data length of one frame, taken from "!FrameSize:". A frame on the wire is 0x02, frameSize
  // data bytes and a four-byte CRC.
  size_t frameSize = 0;
  // Set when any command packet had a type byte other than 0x05 or a wrong CRC. Such a packet is
  // still answered, so a bad packet shows here instead of stalling the host.
  bool badCrcSeen = false;
  Bytes configuration = {'*', '^'};  // still configuring, then done

 protected:
  // Reply packets are 0x02, type 0x05, the text length high byte first, the text, then a CRC-32
  // over everything before it, most significant byte first. E.g. "0" gives 02 05 00 01 '0' plus
  // four CRC bytes.
  void Answer(PtyPeer& peer, const std::string& text) {
    Bytes p = {0x02, 0x05, static_cast<uint8_t>(text.size() >> 8),
               static_cast<uint8_t>(text.size())};
    p.insert(p.end(), text.begin(), text.end());
    const Bytes crc = Msb(Crc(p, p.size()));
    p.insert(p.end(), crc.begin(), crc.end());
    peer.Send(p);
  }
  // Queries get their stored string. Every other command, "@Exit" included, gets "0". Only the
  // frame size and frame count are parsed out.
  void OnCommand(PtyPeer& peer, const std::string& text) {
    commands.push_back(text);
    if (text == "?OSVer") return Answer(peer, os);
    if (text == "?BootVer") return Answer(peer, boot);
    if (text == "?HardVer") return Answer(peer, hard);
    // rfind at position 0 is a prefix test. The number starts right after the 11 characters of
    // "!FrameSize:", and after the 8 of "!Frames:" below.
    if (text.rfind("!FrameSize:", 0) == 0) frameSize = std::stoul(text.substr(11));
    if (text.rfind("!Frames:", 0) == 0) framesExpected_ = std::stoul(text.substr(8));
    Answer(peer, "0");
    // Frame mode begins only after the "0" answer for ">Start" has been sent, so the next bytes
    // the host sends are counted as frame bytes.
    if (text == ">Start") inFrames_ = true;
  }
  void Feed(PtyPeer& peer, uint8_t b) override {
    // Everything before the first '?' is ignored. The single '<' answer is never repeated.
    if (!probed_) {
      if (b == '?') {
        peer.Send({'<'});
        probed_ = true;
      }
      return;
    }
    if (inFrames_) {
      current_.push_back(b);
      // Frames have a fixed length, so the last frame must also carry frameSize data bytes, e.g.
      // 1029 bytes for 1000 bytes of part at frame size 1024.
      if (current_.size() < frameSize + 5) return;
      frames.push_back(current_);
      current_.clear();
      peer.Send({'*'});
      // After the last expected frame the configuration bytes follow its '*', and command parsing
      // resumes for "@Exit".
      if (frames.size() < framesExpected_) return;
      inFrames_ = false;
      peer.Send(configuration);
      return;
    }
    // Outside a packet only 0x02 starts a command. '%' is echoed as the handshake, and any other
    // byte is dropped.
    if (current_.empty()) {
      if (b == 0x02) {
        current_.push_back(b);
      } else if (b == '%') {
        peer.Send({'%'});
      }
      return;
    }
    current_.push_back(b);
    // The length field sits in bytes 2 and 3, so nothing can be decided before four bytes are in.
    if (current_.size() < 4) return;
    const size_t length = current_[2] * 256u + current_[3];
    // A command packet is 4 header bytes, length text bytes and 4 CRC bytes, e.g. 8 + 6 = 14 for
    // "?OSVer".
    if (current_.size() < length + 8) return;
    const uint32_t sent = (uint32_t{current_[length + 4]} << 24) |
                          (uint32_t{current_[length + 5]} << 16) |
                          (uint32_t{current_[length + 6]} << 8) | current_[length + 7];
    // The CRC covers header and text, the first length + 4 bytes.
    if (current_[1] != 0x05 || sent != Crc(current_, length + 4)) badCrcSeen = true;
    const std::string text(current_.begin() + 4, current_.begin() + 4 + static_cast<long>(length));
    // Cleared before OnCommand, so a ">Start" that switches to frame mode starts the first frame
    // from an empty buffer.
    current_.clear();
    OnCommand(peer, text);
  }

 private:
  bool probed_ = false;
  bool inFrames_ = false;
  size_t framesExpected_ = 0;
  Bytes current_;
};

TEST_F(WireScriptTest, PacketUpgradeBytes) {
  const Bytes part = Pattern(1000, 0x44);
  WriteFileBytes(dir_ / "part.bin", part);
  PacketDevice& device = NewDevice<PacketDevice>();
  Attach(&device);

  CvKitOV3Ugd upgrade(LogPath());
  upgrade.SetPort(kPort);
  upgrade.SetPartPath((dir_ / "part.bin").string());
  upgrade.SetPartType("flah:A");
  // 1000 bytes at 1024 per frame make one frame, announced as "!Frames:1".
  upgrade.SetFrameSize(1024);
  ASSERT_EQ(upgrade.RunPacketUpgrade(), kUpgradeOk) << Log();
  // "@Exit" goes out last, with no answer awaited.
  EXPECT_TRUE(device.WaitUntil([&] { return device.commands.back() == "@Exit"; }));

  std::lock_guard<std::mutex> lock(device.Mutex());
  EXPECT_FALSE(device.badCrcSeen);
  // The test sets no address. 537526272 is 0x200A0000, the value the log shows in hex.
  EXPECT_EQ(device.commands, (std::vector<std::string>{"#COMM:115200,8,0,1", "?OSVer", "?BootVer",
                                                       "?HardVer", "!DataLens:1000", "!Frames:1",
                                                       "!FrameSize:1024", "!Address:537526272",
                                                       "!FileType:flah:A", ">Start", "@Exit"}));
  ASSERT_EQ(device.frames.size(), 1u);
  const Bytes& frame = device.frames[0];
  ASSERT_EQ(frame.size(), 1029u);  // one frame of 1024 data bytes for 1000 bytes of part
  EXPECT_EQ(frame[0], 0x02);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), frame.begin() + 1));
  // The CRC covers the lead byte and all 1024 data bytes, padding included, and is sent most
  // significant byte first.
  EXPECT_EQ(Bytes(frame.begin() + 1025, frame.end()), Msb(Crc(frame, 1025)));
  EXPECT_EQ(upgrade.BootType(), 2);
  const std::string log = Log();
  for (const char* text :
       {"Initialization Param.....SUCCESSED!\r\nOpen COM7 With 9600 ....OK!\r\nProbing .[<].OK!"
        "\r\nChange COM7 BaudRate to 115200....OK!\r\nHandShaking .....OK!\r\nMatch SysInfo:\r\n"
        "?OSVer: NO OS\r\n?BootVer: TK4851 BOOT v2.0\r\n?HardVer: TK4851 v1.0\r\nOpen Firmware "
        "file....OK!\r\nSetting DataLens = 1000 ....OK!\r\nSetting Frames = 1 ....OK!\r\nSetting "
        "Frame size = 1024 ....OK!\r\nSetting Address = 0x200a0000 ....OK!\r\nSetting filetype = "
        "flah:A ....OK!\r\nUpdating Start Sign .....OK!\r\nSend data ..",
        "\rSend : 100% errors: 0\r\nSystem Config .....OK!\r\n\r\n=== DOWNLOAD "
        "FINISHED(SUCCESSFUL)! ===\r\n"}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n--- log:\n" << log;
  }
}

// The end of the configuration wait decides the result: '^' done, '!' done but counted as an
// error, '%' configuration failed, anything else unexpected.
TEST_F(WireScriptTest, PacketConfigurationEnd) {
  struct Case {
    Bytes bytes;
    int result;
    int errors;
    const char* logText;
  };
  // '*' bytes before the final byte are skipped. '!' still succeeds but counts one error, '%'
  // fails as a bad answer, and 'Z' fails as an unexpected byte, which the log shows as 0x5A.
  const Case cases[] = {
      {{'*', '*', '^'}, kUpgradeOk, 0, "System Config .....OK!\r\n"},
      {{'!'}, kUpgradeOk, 1, "System Config .....OK!\r\n"},
      {{'%'}, kUpgradeBadAnswer, 0, " Unknown error!\r\n----- UPGRADE BREAK -----!\r\n"},
      {{'*', 'Z'}, kUpgradeUnexpectedByte, 0, "Receive unknown character:[0x5A]!"},
  };
  // 20 bytes at frame size 16 make two frames: 16 bytes, then 4 plus padding.
  WriteFileBytes(dir_ / "part.bin", Pattern(20, 0x09));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes.begin(), c.bytes.end()));
    // Each case needs a device with fresh state. Earlier devices stay in devices_, so a late chunk
    // from an old peer still reaches a live object.
    PacketDevice& device = NewDevice<PacketDevice>();
    device.configuration = c.bytes;
    Attach(&device);
    CvKitOV3Ugd upgrade(LogPath());
    upgrade.SetPort(kPort);
    upgrade.SetBulkFlag(true);  // a USB bridge: no baud-rate change
    upgrade.SetPartPath((dir_ / "part.bin").string());
    upgrade.SetPartType("appl");
    upgrade.SetFrameSize(16);
    EXPECT_EQ(upgrade.RunPacketUpgrade(), c.result) << Log();
    EXPECT_EQ(upgrade.ErrorCount(), c.errors);
    EXPECT_NE(Log().find(c.logText), std::string::npos) << Log();
    // "@Exit" follows a failure as well as a success.
    EXPECT_TRUE(device.WaitUntil([&] { return device.commands.back() == "@Exit"; }));
    std::lock_guard<std::mutex> lock(device.Mutex());
    EXPECT_EQ(device.frames.size(), 2u);  // 20 bytes in two 16-byte frames
    // Drops this case's peer, so the next case's Attach opens a new one on the same port.
    peer_.reset();
  }
}

// ---------------------------------------------------------------------------------------------
// Bulk upgrade on a serial USB bridge ("Bulk to Serial"): "~UpgradeV1.0~", ACK, '<', the 17-byte
// parameter packet, three stage ACKs, frames with a little-endian CRC and the padding byte.

class BulkDevice : public ScriptedDevice {
 public:
  // request is the 18-byte upgrade command: 0x7E, two length bytes, 13 text bytes and a check
  // byte. parameters is the 17-byte parameter packet: 13 bytes plus a four-byte CRC.
  Bytes request, parameters;
  std::vector<Bytes> frames;
  int rejectFirstFrame = 0;

 protected:
  // Takes the request, then the parameters, then frames, each by byte count. The stage of the
  // exchange needs no separate state variable.
  void Feed(PtyPeer& peer, uint8_t b) override {
    if (request.size() < 18) {
      request.push_back(b);
      if (request.size() == 18) peer.Send({0x06, '!', '<'});  // one stray '!' is tolerated
      return;
    }
    if (parameters.size() < 17) {
      parameters.push_back(b);
      // Three ACKs, one for each stage the log reports after the parameters are sent.
      if (parameters.size() == 17) peer.Send({0x06, 0x06, 0x06});
      return;
    }
    current_.push_back(b);
    if (current_.size() < 4) return;
    const size_t length = current_[2] * 256u + current_[3];
    // A frame is 4 header bytes, length data bytes and 4 CRC bytes. When that sum is a multiple of
    // 32 one padding byte follows, e.g. 24 + 8 = 32 gives 33 bytes, while 2 + 8 = 10 stays 10.
    const size_t wire = (length + 8) % 32 == 0 ? length + 9 : length + 8;
    if (current_.size() < wire) return;
    frames.push_back(current_);
    // Payload bytes accepted so far. The end sequence is sent once this reaches total.
    received_ += length;
    current_.clear();
    // A refused frame stays in frames, so the test sees both copies, but its length is taken back
    // out of received_ and a NAK 0x15 goes out.
    if (rejectFirstFrame > 0 && frames.size() == 1) {
      --rejectFirstFrame;
      received_ -= length;
      peer.Send({0x15});
      return;
    }
    peer.Send({0x06});
    if (received_ == total) peer.Send({'$', '$', 0x06});
  }

 public:
  // Set by the test to the part size before the upgrade starts. Zero would never match once any
  // frame has arrived.
  size_t total = 0;

 private:
  Bytes current_;
  size_t received_ = 0;
};

TEST_F(WireScriptTest, BulkUpgradeBytes) {
  // 50 bytes at frame size 24 make frames of 24, 24 and 2.
  const Bytes part = Pattern(50, 0x70);
  WriteFileBytes(dir_ / "part.bin", part);
  BulkDevice& device = NewDevice<BulkDevice>();
  device.total = part.size();
  device.rejectFirstFrame = 1;
  Attach(&device);

  CvKitOVUgdUSBV1 upgrade(LogPath());
  upgrade.SetPort(kPort);
  upgrade.SetBulkFlag(true);
  upgrade.SetPartPath((dir_ / "part.bin").string());
  upgrade.SetFrameSize(24);  // 24 + 8 = 32: every full frame carries the padding byte
  ASSERT_EQ(upgrade.RunBulkUpgrade(), kUpgradeOk) << Log();

  std::lock_guard<std::mutex> lock(device.Mutex());
  Bytes request = {0x7E, 0x00, 0x00, 0x0D};
  const std::string text = "~UpgradeV1.0~";
  request.insert(request.end(), text.begin(), text.end());
  // Check byte: 0xFF XORed with both length bytes and every text byte, the same rule as the query
  // frames.
  uint8_t chk = 0xFF ^ 0x00 ^ 0x0D;
  for (char c : text) chk ^= static_cast<uint8_t>(c);
  request.push_back(chk);
  EXPECT_EQ(device.request, request);

  // 0x02 0x02, length 9 high byte first, then a zero byte, the part size 50 and the frame size 24,
  // each as four bytes low byte first.
  Bytes head = {0x02, 0x02, 0x00, 0x09, 0x00, 50, 0, 0, 0, 24, 0, 0, 0};
  EXPECT_EQ(device.parameters, Cat({head, Lsb(Crc(head, 13))}));

  // The rejected first frame is sent again, then the rest; the last carries what is left.
  ASSERT_EQ(device.frames.size(), 4u);
  // The resent copy of the refused frame must match it byte for byte.
  EXPECT_EQ(device.frames[0], device.frames[1]);
  const size_t lengths[] = {24, 24, 24, 2};
  size_t offset = 0;
  for (size_t f = 0; f < 4; ++f) {
    const Bytes& frame = device.frames[f];
    const size_t n = lengths[f];
    const Bytes data(part.begin() + static_cast<long>(offset),
                     part.begin() + static_cast<long>(offset + n));
    // Each frame is 0x02 0x02, the length high byte first, and the data. The high length byte is 0
    // because no frame here exceeds 255 bytes.
    Bytes expected = Cat({{0x02, 0x02, 0x00, static_cast<uint8_t>(n)}, data});
    expected = Cat({expected, Lsb(Crc(expected, expected.size()))});
    // Full 24-byte frames are 33 bytes with the padding byte. The last 2-byte frame is 10 bytes.
    ASSERT_EQ(frame.size(), n == 24 ? 33u : 10u) << f;
    // Only the first n + 8 bytes are compared, so the padding byte's value is not checked.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + static_cast<long>(n + 8)), expected) << f;
    // Frame 0 was the refused copy of frame 1, so the offset stays put until frame 1 has been
    // checked.
    if (f != 0) offset += n;
  }
  // The single NAK for the first frame counts as one error.
  EXPECT_EQ(upgrade.ErrorCount(), 1);
  const std::string log = Log();
  for (const char* text :
       {"\r\nOpen USB/COM7... OK!\r\nProbing ... OK!\r\nUpgrade Dictate... OK!\r\nWaiting for "
        "'<'...OK!\r\nPrepare data... \t\t \r\nTotal Size = 50Bytes! \t\t \r\nDataType: 0! \t\t "
        "\r\nFrame Size = 32!\r\nSend Frame ....OK!\r\nAnalysis Param data....OK!\r\nFlash "
        "Operate....OK!\r\nSend data......\r\n\r\nError Code:(15)\r\n",
        "Errors: 1!\r\nConfig System .", "$.$.", "=== DOWNLOAD FINISHED(SUCCESSFUL)! ===\r\n"}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n--- log:\n" << log;
  }
}

}  // namespace
}  // namespace flasher
