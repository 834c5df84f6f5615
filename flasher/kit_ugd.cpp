/*
 * Holds what the upgrade objects share: abort-aware waits and pauses on the byte channel, probing
 * for the boot loader, padded frames sent until accepted, and the closing message. It also runs
 * the loader upgrade: open at 9600 baud, probe, send the 2048-byte RAM loader, reopen at the
 * working baud, pick a frame size, send the echoed address and frame count, send the frames with
 * checksums, then wait for erase and programming. state_, bytesSent_ and dataLength_ are atomics
 * written here and read by the window's timer, and abort_ is set from the window's STOP and looked
 * at between every blocking step.
 */
#include "flasher/kit_ugd.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "common/checksum.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace flasher {
namespace fs = std::filesystem;
namespace {

// Longest block in the operating system between two looks at the abort flag.
constexpr int kWaitSliceMs = 10;
constexpr int kLoaderWriteSize = 32;
constexpr int kLoaderFrameSendings = 12;
constexpr int kLoaderFrameWaitMs = 3000;
constexpr int kSmallFrame = 14;
constexpr int kBigFrame = 254;
constexpr int kDrainLimitMs = 5000;
constexpr int kProbeRoundMs = 5000;
constexpr int kBootWaitMs = 2000;
// Probe tolerates this many stray answers to its probe byte before giving up.
constexpr int kMaxStrayProbeBytes = 10;
// Times Probe may ask an application for upgrade mode before telling the user to pick USB.
constexpr int kMaxAppAnswers = 2;

uint64_t Now() {
  return platform::MonotonicMs();
}

}  // namespace

// Start byte, a zero, a two-byte length, the payload, then one checksum over everything from the
// length on. Example: an 8-byte payload gives 4 + 8 + 1 = 13 bytes, a 13-byte one 18.
std::vector<uint8_t> FramedRequest(const std::string& payload) {
  std::vector<uint8_t> frame = {wire::kFrameStart, 0x00, static_cast<uint8_t>(payload.size() >> 8),
                                static_cast<uint8_t>(payload.size() & 0xFF)};
  for (char c : payload) frame.push_back(static_cast<uint8_t>(c));
  frame.push_back(common::FrameChecksum(frame.data() + 2, frame.size() - 2));
  return frame;
}

std::vector<std::string> RamLoaderFolders() {
  const std::string exeDir = platform::ExecutableDir();
  // The build folder, then the installed data folder beside bin/ (for all users), then the user's.
  std::vector<std::string> folders = {exeDir, exeDir + "/../share/burnwell"};
  // The user's folder is added only when the platform can name one.
  if (std::string user = platform::UserDataDir("Burnwell"); !user.empty()) {
    folders.push_back(std::move(user));
  }
  return folders;
}

CvKitUgd::CvKitUgd(const std::string& logPath) {
  log_.Create(logPath);
}

// The channel is closed before the log.
CvKitUgd::~CvKitUgd() {
  channel_.Close();
  log_.Close();
}

// Zeroes the counters PercentSent and the window's timer read, so a new run never shows the
// previous part's progress.
void CvKitUgd::BeginRun() {
  log_.Resume();
  errorCount_ = 0;
  bytesSent_ = 0;
  dataLength_ = 0;
  state_ = kStateConnecting;
}

// The flag is not cleared here, so every later check keeps aborting until SetAbort(false).
int CvKitUgd::AbortCheck() {
  if (abort_.load() == 0) return 0;
  channel_.Close();
  return kUpgradeAborted;
}

// A queued byte is taken before the abort and timeout checks, so it is returned even when the
// deadline has just passed. Waits in slices of at most 10 ms, cut to the time left plus one: with
// 3000 ms allowed and 2995 gone, the slice is 6 ms.
int CvKitUgd::WaitByte(int timeoutMs, uint8_t* byte) {
  const uint64_t start = Now();
  for (;;) {
    if (channel_.Read(byte, 1) == 1) return 0;
    if (AbortCheck() != 0) return kUpgradeAborted;
    if (channel_.Lost() || !channel_.IsOpen()) return kUpgradeTimeout;
    const uint64_t elapsed = Now() - start;
    if (timeoutMs != kForever && elapsed > static_cast<uint64_t>(timeoutMs)) return kUpgradeTimeout;
    int slice = kWaitSliceMs;
    if (timeoutMs != kForever)
      slice = std::min<int>(slice, static_cast<int>(timeoutMs - elapsed) + 1);
    channel_.WaitReadable(slice);
  }
}

// Waits in 100 ms chunks so a dot can be logged between them, and keeps waiting after a chunk's
// timeout until timeoutMs has passed in all. A lost channel or any byte or STOP ends it at once.
// lastDot is shared with the caller so dots stay a second apart across calls.
int CvKitUgd::WaitByteWithDots(int timeoutMs, uint8_t* byte, uint64_t* lastDot) {
  const uint64_t start = Now();
  for (;;) {
    int left = kWaitSliceMs * 10;
    if (timeoutMs != kForever) {
      const int64_t remaining = timeoutMs - static_cast<int64_t>(Now() - start);
      if (remaining < 0) return kUpgradeTimeout;
      left = static_cast<int>(std::min<int64_t>(remaining, left));
    }
    const int r = WaitByte(left, byte);
    DotEachSecond(Now(), lastDot);
    if (r != kUpgradeTimeout || channel_.Lost()) return r;
  }
}

void CvKitUgd::DotEachSecond(uint64_t now, uint64_t* lastDot) {
  if (now - *lastDot < 1000) return;
  log_.Write(kLogDot);
  *lastDot = now;
}

// Sleeps in slices of at most 10 ms; the final check means even a zero-length pause reports a
// pending STOP.
int CvKitUgd::Pause(int ms) {
  const uint64_t end = Now() + static_cast<uint64_t>(ms);
  while (Now() < end) {
    if (AbortCheck() != 0) return kUpgradeAborted;
    platform::SleepMs(static_cast<int>(std::min<uint64_t>(end - Now(), kWaitSliceMs)));
  }
  return AbortCheck();
}

// Reads 64-byte pieces until Read returns nothing.
int CvKitUgd::DiscardQueued() {
  uint8_t piece[64];
  while (channel_.Read(piece, sizeof piece) > 0) {
    if (AbortCheck() != 0) return kUpgradeAborted;
  }
  return AbortCheck();
}

// Silence counts as the byte 0 and is logged like a wrong byte. retries 5 allows up to six
// sendings; retries 0 allows exactly one.
int CvKitUgd::Exchange(uint8_t send, uint8_t expect, int timeoutMs, int retries) {
  int failures = 0;
  for (;;) {
    channel_.WriteByte(send);
    uint8_t got = 0;
    const int r = WaitByte(timeoutMs, &got);
    if (r == kUpgradeAborted) return r;
    if (r != 0) got = 0;  // silence is not an error here, only a wrong byte
    if (got == expect) return 0;
    log_.Write(kLogExchangeMiss, got);
    if (failures >= retries) return kUpgradeTooManyErrors;
    ++failures;
    if (AbortCheck() != 0) return kUpgradeAborted;
  }
}

// The acknowledgement must come within 100 ms; a timeout or STOP result passes through unchanged.
int CvKitUgd::RequestUpgradeMode() {
  const std::vector<uint8_t> request = FramedRequest(wire::kUpdateRequest);
  channel_.Write(request.data(), static_cast<int>(request.size()));
  uint8_t got = 0;
  const int r = WaitByte(100, &got);
  if (r != 0) return r;
  return got == wire::kAck ? 0 : kUpgradeBadAnswer;
}

// With probing on, drains the line, sends the probe byte every few milliseconds until a byte comes
// back, and acts on it: the boot-ready byte ends with success, '!' followed by more '!' means an
// application is running and gets an upgrade-mode request, and a single '!' leads to a 2 s wait
// for boot ready, after which a timeout starts probing again. Without probing, it waits with no
// limit for boot ready alone.
int CvKitUgd::Probe() {
  int strayBytes = 0;
  int appAnswers = 0;
  bool probing = probeEnabled_;
  for (;;) {
    if (probing) {
      log_.Write(kLogProbing);
      const uint64_t drainStart = Now();
      for (;;) {
        uint8_t piece[64];
        if (channel_.Read(piece, sizeof piece) > 0) {
          // A device that is still sending 5 s after draining began is given up on.
          if (Now() - drainStart > kDrainLimitMs) return kUpgradeTimeout;
          continue;
        }
        if (AbortCheck() != 0) return kUpgradeAborted;
        // Nothing for 3 ms means the line is drained.
        if (!channel_.WaitReadable(3)) break;
        if (channel_.Lost()) return kUpgradeTimeout;
      }

      uint8_t got = 0;
      uint64_t roundStart = Now();
      uint64_t lastDot = roundStart;
      for (;;) {
        channel_.WriteByte(wire::kProbe);
        if (AbortCheck() != 0) return kUpgradeAborted;
        channel_.WaitReadable(3);
        if (channel_.Read(&got, 1) == 1) break;
        if (channel_.Lost()) return kUpgradeTimeout;
        const uint64_t now = Now();
        DotEachSecond(now, &lastDot);
        // A new round begins every 5 s, logged so the user sees the probing continue.
        if (now - roundStart > kProbeRoundMs) {
          log_.Write(kLogProbingAgain);
          roundStart = lastDot = now;
        }
      }

      if (got == wire::kBootReady) {
        log_.Write(kLogProbeBoot);
        return 0;
      }
      if (got != wire::kAppAnswer) {
        log_.Write(kLogProbeOther, got);
        // Checked before counting, so the twelfth stray byte ends the probe.
        if (strayBytes > kMaxStrayProbeBytes) return kUpgradeBadAnswer;
        ++strayBytes;
        continue;
      }
      // A boot loader answers '!' once; an application keeps answering.
      platform::SleepMs(10);
      int bangs = 0;
      uint8_t piece[64];
      for (int n; (n = channel_.Read(piece, sizeof piece)) > 0;) {
        bangs += static_cast<int>(std::count(piece, piece + n, wire::kAppAnswer));
      }
      // Two requests are made at most; a third run of repeated '!' ends with the hint to select
      // USB.
      if (bangs > 0) {
        if (appAnswers >= kMaxAppAnswers) {
          log_.Write(kLogSelectUsb);
          return kUpgradeBadParameter;
        }
        ++appAnswers;
        const int r = RequestUpgradeMode();
        log_.Write(kLogClearLine);
        if (r != 0) return r;
        continue;
      }
      log_.Write(kLogOk);
    }

    log_.Write(kLogWaitingBoot);
    uint8_t got = 0;
    // Without probing, only STOP or a lost device ends this wait.
    const int r = WaitByte(probing ? kBootWaitMs : kForever, &got);
    if (r == kUpgradeAborted) return r;
    if (r == kUpgradeTimeout) {
      if (!probing || channel_.Lost()) return r;
      log_.Write(kLogFail);
      continue;
    }
    if (got == wire::kBootReady) {
      log_.Write(kLogOk);
      return 0;
    }
    lastByte_ = got;
    return kUpgradeUnexpectedByte;
  }
}

// The port is closed first, so switching baud always starts from a fresh open.
int CvKitUgd::OpenChannel(int baud) {
  channel_.Close();
  return channel_.Open(port_, baud) ? 0 : kUpgradeOpenFailed;
}

bool CvKitUgd::ReadPart(std::vector<uint8_t>* data) {
  // Recorded before reading, so a file error's closing message names this part.
  pathBuffer_ = partPath_;
  return !partPath_.empty() && platform::ReadWholeFile(partPath_, data);
}

// loaderName_ is matched as a prefix of the known names, and the first known name it begins is
// used: "Rom" selects the RomSST16 file. Each folder is tried in order, and a file counts only at
// exactly 2048 bytes. On failure pathBuffer_ names the loader for the closing message; an empty
// loaderName_ matches nothing.
bool CvKitUgd::LoadRamLoader(std::vector<uint8_t>* loader) {
  // The loaders are the maker's; Burnwell only knows them by name.
  const char* known[] = {kLoaderRomSst16, kLoader7312Sst};
  for (const char* name : known) {
    if (loaderName_.empty() || std::string(name).compare(0, loaderName_.size(), loaderName_) != 0)
      continue;
    for (const std::string& folder : RamLoaderFolders()) {
      const std::string path = (fs::path(folder) / name).string();
      if (platform::ReadWholeFile(path, loader) && loader->size() == kRamLoaderSize) return true;
    }
    pathBuffer_ = name;
    return false;
  }
  pathBuffer_ = loaderName_;
  return false;
}

int CvKitUgd::SendRamLoader() {
  std::vector<uint8_t> loader;
  if (!LoadRamLoader(&loader)) return kUpgradeFileError;
  // 2048 / 32 = 64 writes; a STOP after 16 of them logs 16 * 100 / 64 = 25 percent.
  const int writes = static_cast<int>(kRamLoaderSize) / kLoaderWriteSize;
  for (int i = 0; i < writes; ++i) {
    if (AbortCheck() != 0) {
      log_.Write(kLogSendProxy, i * 100 / writes);
      return kUpgradeAborted;
    }
    channel_.Write(loader.data() + i * kLoaderWriteSize, kLoaderWriteSize);
  }
  log_.Write(kLogSendProxyDone);
  return 0;
}

// index must be below the frame count so that offset stays within data. Example: 20 bytes at frame
// size 14, index 1: offset 14, take 6, then 8 bytes of 0xFF, 15 bytes with the STX.
std::vector<uint8_t> CvKitUgd::PaddedFrame(const std::vector<uint8_t>& data, int index) const {
  const size_t size = static_cast<size_t>(frameSize_);
  const size_t offset = static_cast<size_t>(index) * size;
  const size_t take = std::min(size, data.size() - offset);
  std::vector<uint8_t> frame;
  frame.reserve(size + 5);
  frame.push_back(wire::kStx);
  frame.insert(frame.end(), data.begin() + static_cast<long>(offset),
               data.begin() + static_cast<long>(offset + take));
  frame.resize(size + 1, 0xFF);
  return frame;
}

int CvKitUgd::SendFrameUntilAccepted(const std::vector<uint8_t>& frame, int waitMs, int sendings) {
  for (int sending = 1;; ++sending) {
    // Stale input is dropped before each sending so an old reply is not taken as this frame's
    // answer.
    if (DiscardQueued() != 0) return kUpgradeAborted;
    channel_.Write(frame.data(), static_cast<int>(frame.size()));
    uint8_t got = 0;
    if (const int r = WaitByte(waitMs, &got); r != 0) return r;
    if (got == wire::kAccepted) return 0;
    if (got != wire::kAppAnswer) {
      lastByte_ = got;
      return kUpgradeUnexpectedByte;
    }
    // Each '!' is a resend request and counts toward the error count shown at the end.
    ++errorCount_;
    if (sending >= sendings) return kUpgradeTooManyErrors;
  }
}

int CvKitUgd::PercentSent() const {
  const int64_t total = dataLength_.load();
  // The product is formed in 64 bits so bytes * 100 cannot overflow: 7000 of 20000 bytes gives 35.
  return total > 0 ? static_cast<int>(static_cast<int64_t>(bytesSent_.load()) * 100 / total) : 0;
}

// Busy bytes may repeat indefinitely, each within 2 s, until the handshake byte says erasing is
// over; then the programmed byte must come within 80 s.
int CvKitUgd::WaitEraseAndProgram() {
  log_.Write(kLogErasing);
  uint64_t lastDot = Now();
  uint8_t got = 0;
  do {
    const int r = WaitByteWithDots(2000, &got, &lastDot);
    if (r != 0) return r;
  } while (got == wire::kBusy);
  if (got != wire::kHandshake) {
    lastByte_ = got;
    return kUpgradeUnexpectedByte;
  }
  log_.Write(kLogProgramming);
  lastDot = Now();
  const int r = WaitByteWithDots(80000, &got, &lastDot);
  if (r != 0) return r;
  uint8_t behind = 0;
  // When a second byte is already queued, that later byte is the one judged.
  if (channel_.Read(&behind, 1) == 1) got = behind;
  if (got != wire::kProgrammed) {
    lastByte_ = got;
    return kUpgradeUnexpectedByte;
  }
  log_.Write(kLogOk);
  return 0;
}

int CvKitUgd::RunLoaderUpgrade() {
  BeginRun();
  log_.Write(kLogInitialParam);
  // Rejected before the port is touched: no part or loader name, an address from 4 to 399, or a
  // working baud outside 120 to 976000.
  if (partPath_.empty() || loaderName_.empty() || (address_ >= 4 && address_ <= 399) ||
      workingBaud_ < 120 || workingBaud_ > 976000) {
    return Finish(kUpgradeBadParameter);
  }
  log_.Write(kLogOpenAt9600, port_);
  if (OpenChannel(9600) != 0) return Finish(kUpgradeOpenFailed);
  log_.Write(kLogOk);
  state_ = kStateConnecting;
  if (const int r = Probe(); r != 0) return Finish(r);

  state_ = kStateSending;
  if (const int r = SendRamLoader(); r != 0) return Finish(r);

  log_.Write(kLogModifyBaud, port_, workingBaud_);
  if (OpenChannel(workingBaud_) != 0) return Finish(kUpgradeOpenFailed);
  log_.Write(kLogHandShake);
  // Frames stay 14 bytes unless, with probing on, the loader echoes the handshake byte, which
  // selects 254-byte frames.
  frameSize_ = kSmallFrame;
  if (probeEnabled_) {
    if (Pause(100) != 0) return Finish(kUpgradeAborted);
    const int r = Exchange(wire::kHandshake, wire::kHandshake, 100, 5);
    if (r == kUpgradeAborted) return Finish(r);
    if (r == 0) {
      log_.Write(kLogBigFrame);
      frameSize_ = kBigFrame;
    }
  }
  if (Pause(500) != 0) return Finish(kUpgradeAborted);
  // The probe byte must now be answered with the accepted byte at the new rate, at most six
  // sendings.
  if (const int r = Exchange(wire::kProbe, wire::kAccepted, 1000, 5); r != 0) return Finish(r);
  log_.Write(kLogOk);
  if (DiscardQueued() != 0) return Finish(kUpgradeAborted);

  log_.Write(kLogSettingAddress, address_);
  // High byte first, each echoed back within 5 s with no resending: address 0x1234 goes out as
  // 0x12 then 0x34. Only the low 16 bits are sent.
  for (uint8_t b : {static_cast<uint8_t>(address_ >> 8), static_cast<uint8_t>(address_)}) {
    if (const int r = Exchange(b, b, 5000, 0); r != 0) return Finish(r);
  }
  std::vector<uint8_t> data;
  if (!ReadPart(&data)) return Finish(kUpgradeBadParameter);
  const int length = static_cast<int>(data.size());
  dataLength_ = length;
  const int frames = (length + frameSize_ - 1) / frameSize_;
  log_.Write(kLogSettingFrames, frames);
  log_.Write(kLogFrameSizeHex, frameSize_);
  // Example: 20000 bytes at 254 per frame give 79 frames, sent as 0x00 then 0x4F.
  for (uint8_t b : {static_cast<uint8_t>(frames >> 8), static_cast<uint8_t>(frames)}) {
    if (const int r = Exchange(b, b, 5000, 0); r != 0) return Finish(r);
  }

  log_.Write(kLogUpgradeData);
  for (int i = 0; i < frames; ++i) {
    if (AbortCheck() != 0) {
      log_.Write(kLogSendProgress, PercentSent(), errorCount_);
      return Finish(kUpgradeAborted);
    }
    std::vector<uint8_t> frame = PaddedFrame(data, i);
    // The checksum covers the frame-size data bytes after STX, padding included.
    frame.push_back(
        common::FrameChecksum(frame.data() + 1, static_cast<size_t>(frameSize_), wire::kStx));
    if (const int r = SendFrameUntilAccepted(frame, kLoaderFrameWaitMs, kLoaderFrameSendings);
        r != 0) {
      log_.Write(kLogSendProgress, PercentSent(), errorCount_);
      return Finish(r);
    }
    bytesSent_ = std::min(length, (i + 1) * frameSize_);
  }
  log_.Write(kLogSendDone, errorCount_);

  state_ = kStateDeviceBusy;
  return Finish(WaitEraseAndProgram());
}

// Logs the closing line for the result and closes the log, except for kUpgradeNextPart, whose run
// is continued by the next part in the same log. Results without a case log nothing. state_
// becomes finished only after the message is written, so the timer never sees the end before its
// line exists.
int CvKitUgd::Finish(int result, bool keepLogOpen) {
  switch (result) {
    case kUpgradeOk:
      log_.Write(kLogResultOk);
      break;
    case kUpgradeNextPart:
      log_.Write(kLogResultNextPart1);
      log_.Write(kLogResultNextPart2);
      keepLogOpen = true;
      break;
    case kUpgradeBadAnswer:
      log_.Write(kLogResultBadAnswer);
      break;
    case kUpgradeBadParameter:
      log_.Write(kLogResultBadParameter);
      break;
    case kUpgradeTimeout:
      log_.Write(kLogResultTimeout);
      break;
    case kUpgradeUnexpectedByte:
      log_.Write(kLogResultUnexpected, lastByte_);
      break;
    case kUpgradeTooManyErrors:
      log_.Write(kLogResultTooManyErrors, errorCount_);
      break;
    case kUpgradeOpenFailed:
      if (port_ == 0) {
        log_.Write(kLogResultOpenUsb);
      } else {
        log_.Write(kLogResultOpenCom, port_);
      }
      break;
    case kUpgradeFileError:
      log_.Write(kLogResultFileError, pathBuffer_.c_str());
      break;
    case kUpgradeAborted:
      log_.Write(kLogResultAborted);
      break;
    default:
      break;
  }
  if (!keepLogOpen) log_.Close();
  state_ = kStateFinished;
  return result;
}

}  // namespace flasher
