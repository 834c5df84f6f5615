/*
 * Carries out the packet upgrade of one part: Run opens the port at 9600 baud, probes for the boot
 * loader, switches a serial port to the working baud, identifies the loader from three version
 * queries, then sends the part's parameters and frames. Each command goes out as a CRC-32 packet
 * from CommandPacket, and ReceiveAnswer checks the answer packet and keeps its payload in answer_,
 * where a first byte '0' means accepted. IdentifyBootLoader must run before SendPart, since it
 * sets the boot type, frame size and address that SendPart announces. RunPacketUpgrade wraps Run
 * between BeginRun and Finish.
 */
#include "flasher/kit_ov3_ugd.h"

#include <algorithm>
#include <cstdio>

#include "common/crc32.h"
#include "flasher/firmware_kit.h"
#include "platform/clock.h"

namespace flasher {
namespace {

constexpr int kAnswerWaitMs = 3000;
constexpr int kFrameWaitMs = 5000;
// Sendings of one data frame before SendFrameUntilAccepted reports too many errors.
constexpr int kFrameSendings = 12;
constexpr int kConfigWaitMs = 30000;
// A device that keeps talking without ever starting a packet is given up on after this much.
constexpr int kMaxSkippedBytes = 4096;
// Tarn-III frame sizes: the larger one over port 0 or the bulk path, the smaller one over a serial
// port.
constexpr int kTarnFramePipe = 8101;
constexpr int kTarnFrameSerial = 1024;
// Compared with the part file's first word to tell an application part from a kernel part when no
// type was set.
constexpr uint32_t kUexeWord = 0x45584555;

// The CRC covers every byte already in the vector and is appended high byte first; command packets
// and data frames both end this way.
void AppendCrcMsbFirst(std::vector<uint8_t>* bytes) {
  const uint32_t crc = common::Crc32(bytes->data(), bytes->size());
  for (int shift = 24; shift >= 0; shift -= 8) bytes->push_back(static_cast<uint8_t>(crc >> shift));
}

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool BeginsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Takes exactly one string and one int; longer results are cut at 127 characters.
std::string Format(const char* format, const std::string& name, int value) {
  char text[128];
  std::snprintf(text, sizeof text, format, name.c_str(), value);
  return text;
}

}  // namespace

// The length goes out high byte first and the CRC covers STX, type, length and text. Example:
// "?OSVer" gives the length bytes 00 06, six text bytes, then four CRC bytes, 14 bytes in all.
std::vector<uint8_t> CommandPacket(const std::string& text) {
  std::vector<uint8_t> packet = {wire::kStx, wire::kCommandType,
                                 static_cast<uint8_t>(text.size() >> 8),
                                 static_cast<uint8_t>(text.size() & 0xFF)};
  for (char c : text) packet.push_back(static_cast<uint8_t>(c));
  AppendCrcMsbFirst(&packet);
  return packet;
}

void CvKitOV3Ugd::SendCommand(const std::string& text) {
  const std::vector<uint8_t> packet = CommandPacket(text);
  channel_.Write(packet.data(), static_cast<int>(packet.size()));
}

// Skips bytes until STX, reads the three header bytes, then the payload and four CRC bytes. The
// CRC is computed over STX through the payload, and only the payload is kept in answer_. Returns
// LEN + 8, the whole packet's size: a one-byte answer "0" returns 9. Up to 4097 bytes other than
// STX are skipped before the answer counts as bad.
int CvKitOV3Ugd::ReceiveAnswer() {
  answer_.clear();
  uint8_t got = 0;
  for (int skipped = 0;; ++skipped) {
    if (const int r = WaitByte(kAnswerWaitMs, &got); r != 0) return r;
    if (got == wire::kStx) break;
    if (skipped >= kMaxSkippedBytes) return kUpgradeBadAnswer;
  }
  // The three-byte header read below is tried once with no wait of its own, so this pause gives
  // the header time to arrive.
  if (Pause(100) != 0) return kUpgradeAborted;
  uint8_t head[3] = {};
  if (channel_.Read(head, 3) != 3 || head[0] != wire::kCommandType) return kUpgradeBadAnswer;
  const int length = head[1] * 256 + head[2];
  std::vector<uint8_t> packet = {wire::kStx, head[0], head[1], head[2]};
  packet.resize(4 + static_cast<size_t>(length) + 4);
  size_t have = 4;
  while (have < packet.size()) {
    const int n = channel_.Read(packet.data() + have, static_cast<int>(packet.size() - have));
    if (n > 0) {
      have += static_cast<size_t>(n);
      continue;
    }
    // When Read returns nothing, one byte is awaited for up to 3 s, so a slow packet is accepted
    // as long as no single gap exceeds that.
    if (const int r = WaitByte(kAnswerWaitMs, &packet[have]); r != 0) return r;
    ++have;
  }
  const size_t body = 4 + static_cast<size_t>(length);
  const uint32_t crc = common::Crc32(packet.data(), body);
  const uint32_t stored = (static_cast<uint32_t>(packet[body]) << 24) |
                          (static_cast<uint32_t>(packet[body + 1]) << 16) |
                          (static_cast<uint32_t>(packet[body + 2]) << 8) | packet[body + 3];
  if (crc != stored) return kUpgradeBadAnswer;
  answer_.assign(packet.begin() + 4, packet.begin() + static_cast<long>(body));
  return length + 8;
}

// A receive error, an empty payload or any first byte other than '0' all count as refusal.
bool CvKitOV3Ugd::CommandExchange(const std::string& text) {
  SendCommand(text);
  return ReceiveAnswer() > 0 && !answer_.empty() && answer_[0] == '0';
}

int CvKitOV3Ugd::Query(const std::string& text, std::string* answer) {
  log_.Write(kLogQuery, text.c_str());
  SendCommand(text);
  const int r = ReceiveAnswer();
  if (r < 0) return r;
  answer->assign(answer_.begin(), answer_.end());
  // Answers kept for the version fields and the log are limited to 128 characters.
  answer->resize(std::min<size_t>(answer->size(), 128));
  log_.Write(kLogQueryAnswer, answer->c_str());
  return 0;
}

// Asks the loader, still at the opening baud, to switch to workingBaud_, then after 1 s reopens
// the port at that rate and confirms with a handshake byte echoed back within 1 s, at most six
// sendings. A refusal keeps its first byte (0 for an empty answer) in lastByte_ for the closing
// message.
int CvKitOV3Ugd::ChangeBaud() {
  if (Pause(200) != 0) return kUpgradeAborted;
  log_.Write(kLogChangeBaud, port_, workingBaud_);
  // With workingBaud_ 115200 the command text is "#COMM:115200,8,0,1".
  SendCommand(Format("%s:%d,8,0,1", "#COMM", workingBaud_));
  if (const int r = ReceiveAnswer(); r < 0) return r;
  if (answer_.empty() || answer_[0] != '0') {
    lastByte_ = answer_.empty() ? 0 : answer_[0];
    return kUpgradeUnexpectedByte;
  }
  if (Pause(1000) != 0) return kUpgradeAborted;
  if (OpenChannel(workingBaud_) != 0) return kUpgradeOpenFailed;
  log_.Write(kLogHandShaking);
  if (Pause(500) != 0) return kUpgradeAborted;
  // Any failure other than STOP is reported as a bad answer, not as too many errors.
  const int r = Exchange(wire::kHandshake, wire::kHandshake, 1000, 5);
  if (r == kUpgradeAborted) return r;
  if (r != 0) return kUpgradeBadAnswer;
  log_.Write(kLogOk);
  return 0;
}

// Runs the three queries in fixed order, then classifies the loader: 1 for the BF533 set, 2 to 4
// for TK4851 boot versions, 20 for Tarn-III. A TK4851 with a boot version matching none of the
// three leaves bootType_ at its current value and still succeeds. Types 1 and 2 also get a load
// address from the part type.
int CvKitOV3Ugd::IdentifyBootLoader() {
  log_.Write(kLogMatchSysInfo);
  if (const int r = Query("?OSVer", &osVersion_); r != 0) return r;
  if (const int r = Query("?BootVer", &bootVersion_); r != 0) return r;
  if (const int r = Query("?HardVer", &hardVersion_); r != 0) return r;

  if (BeginsWith(osVersion_, "ADSP-BF533") && BeginsWith(bootVersion_, "ADSP-BF533 v1.0") &&
      BeginsWith(hardVersion_, "ADSP-BLACKFIN533")) {
    bootType_ = 1;
  } else if (BeginsWith(osVersion_, "NO OS") && BeginsWith(hardVersion_, "TK4851 v1.0")) {
    if (BeginsWith(bootVersion_, "TK4851 BOOT v2.0")) {
      bootType_ = 2;
    } else if (BeginsWith(bootVersion_, "TK4851 BOOT v3.0")) {
      bootType_ = 3;
    } else if (BeginsWith(bootVersion_, "TK4851 BOOT v3.1")) {
      bootType_ = 4;
    }
  } else if (BeginsWith(osVersion_, "Tarn-III") &&
             (BeginsWith(bootVersion_, "V3.0") || BeginsWith(bootVersion_, "V3.1") ||
              BeginsWith(bootVersion_, "V3.2"))) {
    bootType_ = 20;
    // Only Tarn-III sets the frame size here; other types keep the configured frameSize_.
    frameSize_ = (port_ == 0 || bulk_) ? kTarnFramePipe : kTarnFrameSerial;
  } else {
    log_.Write(kLogUnknownBoot);
    return kUpgradeBadParameter;
  }

  if (bootType_ == 1 || bootType_ == 2) {
    if (partType_ == "boot") {
      address_ = 0x20000000;
    } else if (partType_ == "kern") {
      address_ = 0x20010000;
    } else if (partType_ == "appl") {
      address_ = 0x200D0000;
    } else if (BeginsWith(partType_, "flah:") && partType_.size() > 5 &&
               ((partType_[5] >= '0' && partType_[5] <= '9') ||
                (partType_[5] >= 'A' && partType_[5] <= 'F'))) {
      const char d = partType_[5];
      // A hexadecimal digit selects a 64 KiB block: "flah:A" gives 0x20000000 + 10 * 0x10000 =
      // 0x200A0000.
      address_ = 0x20000000 + (d <= '9' ? d - '0' : d - 'A' + 10) * 0x10000;
    } else {
      log_.Write(kLogUnknownFileType);
      return kUpgradeBadParameter;
    }
    // With the part type cleared, SendPart sends no "!FileType" command to a type 1 loader.
    if (bootType_ == 1) partType_.clear();
  }
  return 0;
}

// Reads status bytes after the last frame, each within 30 s, with a dot logged every second.
// kAccepted bytes are skipped, kConfigured ends with success, a handshake byte means a bad answer,
// and '!' counts an error but still succeeds; any other byte is kept in lastByte_.
int CvKitOV3Ugd::WaitConfiguration() {
  uint64_t lastDot = platform::MonotonicMs();
  for (;;) {
    uint8_t got = 0;
    if (const int r = WaitByteWithDots(kConfigWaitMs, &got, &lastDot); r != 0) return r;
    switch (got) {
      case wire::kAccepted:
        continue;
      case wire::kConfigured:
        return 0;
      case wire::kHandshake:
        return kUpgradeBadAnswer;
      case wire::kAppAnswer:
        ++errorCount_;
        return 0;
      default:
        lastByte_ = got;
        return kUpgradeUnexpectedByte;
    }
  }
}

// Reads the whole part, announces its size, frame count, frame size, and, where the boot type or
// settings call for it, address, file type and file name, then ">Start"; any refusal ends the
// upgrade. Frames follow, each with its CRC. Example: 20000 bytes at frame size 8101 give 3
// frames, the last padded with 0xFF.
int CvKitOV3Ugd::SendPart() {
  log_.Write(kLogOpenFirmware);
  std::vector<uint8_t> data;
  if (!ReadPart(&data)) return kUpgradeFileError;
  // A Tarn-III part with no type set is typed by its first word.
  if (bootType_ == 20 && partType_.empty()) {
    uint32_t word = 0;
    ReadFirstWord(partPath_, &word);
    partType_ = word == kUexeWord ? "appl" : "kern";
  }
  // Guards the frame-count division below.
  if (frameSize_ <= 0) return kUpgradeBadParameter;
  const int length = static_cast<int>(data.size());
  dataLength_ = length;
  const int frames = (length + frameSize_ - 1) / frameSize_;

  // Each parameter is announced in the log, then sent; the first refusal ends the upgrade.
  char announce[256];
  // The lambda captures announce by reference, so each call logs the text formatted just before
  // it.
  auto command = [&](const std::string& text) {
    log_.Write("%s", announce);
    return CommandExchange(text);
  };
  std::snprintf(announce, sizeof announce, kLogSettingDataLens, length);
  if (!command(Format("%s:%d", "!DataLens", length))) return kUpgradeBadAnswer;
  std::snprintf(announce, sizeof announce, kLogSettingFramesDec, frames);
  if (!command(Format("%s:%d", "!Frames", frames))) return kUpgradeBadAnswer;
  std::snprintf(announce, sizeof announce, kLogSettingFrameSize, frameSize_);
  if (!command(Format("%s:%d", "!FrameSize", frameSize_))) return kUpgradeBadAnswer;
  if (bootType_ == 1 || bootType_ == 2 || bootType_ == 20) {
    std::snprintf(announce, sizeof announce, kLogSettingAddressHex, address_);
    // The address is sent in decimal: 0x20010000 goes out as "!Address:536936448".
    if (!command(Format("%s:%d", "!Address", address_))) return kUpgradeBadAnswer;
  }
  if (!partType_.empty()) {
    std::snprintf(announce, sizeof announce, kLogSettingFileType, partType_.c_str());
    if (!command("!FileType:" + partType_)) return kUpgradeBadAnswer;
  }
  if (!targetFileName_.empty()) {
    std::snprintf(announce, sizeof announce, kLogSettingFileName, targetFileName_.c_str());
    if (!command("!FileName:" + targetFileName_)) return kUpgradeBadAnswer;
  }
  std::snprintf(announce, sizeof announce, "%s", kLogStartSign);
  if (!command(">Start")) return kUpgradeBadAnswer;

  log_.Write(kLogSendData);
  for (int i = 0; i < frames; ++i) {
    if (AbortCheck() != 0) {
      log_.Write(kLogSendProgress, PercentSent(), errorCount_);
      return kUpgradeAborted;
    }
    std::vector<uint8_t> frame = PaddedFrame(data, i);
    AppendCrcMsbFirst(&frame);
    if (const int r = SendFrameUntilAccepted(frame, kFrameWaitMs, kFrameSendings); r != 0) {
      log_.Write(kLogSendProgress, PercentSent(), errorCount_);
      return r;
    }
    // Capped at the part's length: after the third of three 8101-byte frames for 20000 bytes,
    // min(20000, 24303) = 20000.
    bytesSent_ = std::min(length, (i + 1) * frameSize_);
  }
  log_.Write(kLogSystemConfig, errorCount_);
  // The window's timer sees the busy state while the device configures itself.
  state_ = kStateDeviceBusy;
  if (const int r = WaitConfiguration(); r != 0) return r;
  log_.Write(kLogOk);
  return 0;
}

int CvKitOV3Ugd::Run() {
  log_.Write(kLogInitialization);
  log_.Write(kLogOpenAt9600, port_);
  if (OpenChannel(9600) != 0) return kUpgradeOpenFailed;
  log_.Write(kLogOk);
  state_ = kStateConnecting;
  if (const int r = Probe(); r != 0) return r;
  // Only a serial port without the bulk flag switches baud; port 0 and the bulk path keep the
  // opening rate.
  if (port_ > 0 && !bulk_) {
    if (const int r = ChangeBaud(); r != 0) return r;
  }
  state_ = kStateSending;
  if (const int r = IdentifyBootLoader(); r != 0) return r;
  if (const int r = SendPart(); r != 0) return r;

  // For types 1 to 4, exitAfter_ sends "@Exit" and, after 500 ms, the upgrade-mode request. Unless
  // this is the last part, "@NextDown" asks the loader for the next part and the run ends with
  // kUpgradeNextPart.
  if (bootType_ >= 1 && bootType_ <= 4) {
    if (exitAfter_) {
      SendCommand("@Exit");
      if (Pause(500) != 0) return kUpgradeAborted;
      RequestUpgradeMode();
    }
    if (!lastPart_) {
      SendCommand("@NextDown");
      return kUpgradeNextPart;
    }
  } else if (bootType_ == 20 && !lastPart_) {
    SendCommand("@NextDown");
    return kUpgradeNextPart;
  }
  return kUpgradeOk;
}

// "@Exit" is sent on every result except kUpgradeNextPart, failures included, so the device leaves
// the loader unless another part follows; Finish keeps the log open for that next part.
int CvKitOV3Ugd::RunPacketUpgrade() {
  BeginRun();
  const int result = Run();
  if (result != kUpgradeNextPart) SendCommand("@Exit");
  return Finish(result);
}

}  // namespace flasher
