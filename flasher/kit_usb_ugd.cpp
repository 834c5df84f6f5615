/*
 * Drives one bulk upgrade over the channel in a fixed order. Run reads the part and checks the
 * frame size. Connect opens the channel and moves the device into its boot loader. Run then sends
 * the parameter packet and needs three acknowledgements. SendFrames streams the data one
 * acknowledged frame at a time, and WaitConfiguration waits for the final acknowledgement while
 * the device is busy. The steps share the inherited log_, channel_, state_, errorCount_,
 * bytesSent_ and lastByte_; each failure returns at once with its kUpgrade code, and
 * RunBulkUpgrade brackets the whole run with BeginRun and Finish.
 */
#include "flasher/kit_usb_ugd.h"

#include <algorithm>

#include "common/crc32.h"
#include "platform/clock.h"

namespace flasher {
namespace {

// Limit for each single answer byte that Connect waits for.
constexpr int kAnswerWaitMs = 5000;
// Bad answers tolerated across the whole transfer, counted in errorCount_, which SendFrames never
// resets.
constexpr int kMaxFrameErrors = 16;
// WaitConfiguration gives up after this much time with no acknowledgement; it polls the channel
// every kConfigPollMs.
constexpr int kConfigWaitMs = 20000;
constexpr int kConfigPollMs = 100;
// A data frame whose total length is a multiple of this gets one extra zero byte.
constexpr size_t kBulkAlignment = 32;

// Least significant byte first: 0x12345678 appends 78 56 34 12.
void AppendLe32(std::vector<uint8_t>* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

double Seconds(uint64_t ms) {
  return static_cast<double>(ms) / 1000.0;
}

}  // namespace

// Layout: STX, type, a big-endian length of 9 (the zero byte plus two 32-bit values), the zero
// byte, the length and the frame size. That makes 13 bytes, and a CRC-32 over all 13 brings the
// total to 17.
std::vector<uint8_t> BulkParameterPacket(uint32_t dataLength, uint32_t frameSize) {
  std::vector<uint8_t> packet = {wire::kStx, wire::kBulkType, 0x00, 0x09, 0x00};
  AppendLe32(&packet, dataLength);
  AppendLe32(&packet, frameSize);
  AppendLe32(&packet, common::Crc32(packet.data(), packet.size()));
  return packet;
}

// STX, type, the data count as a big-endian 16-bit value, the data, then a CRC-32 over everything
// before it. The count must fit 16 bits, which Run ensures by limiting frameSize_ to 0xFFFF.
std::vector<uint8_t> BulkDataFrame(const uint8_t* data, size_t count) {
  std::vector<uint8_t> frame = {wire::kStx, wire::kBulkType, static_cast<uint8_t>(count >> 8),
                                static_cast<uint8_t>(count & 0xFF)};
  frame.reserve(count + 9);
  for (size_t i = 0; i < count; ++i) frame.push_back(data[i]);
  AppendLe32(&frame, common::Crc32(frame.data(), frame.size()));
  // Example: 24 data bytes give 4+24+4 = 32 bytes, so one zero byte is added for 33. The pad
  // follows the CRC and is not covered by it.
  if (frame.size() % kBulkAlignment == 0) frame.push_back(0x00);
  return frame;
}

int CvKitOVUgdUSBV1::Connect() {
  log_.Write(kLogOpenUsbCom, port_);
  if (OpenChannel(workingBaud_) != 0) {
    log_.Write(kLogFailShort);
    return kUpgradeBadParameter;
  }
  log_.Write(kLogOkProbing);
  // A pipe may be open before the far end is ready; readiness is polled every 3 ms, and a lost
  // pipe or an abort ends the wait.
  if (channel_.IsPipe()) {
    while (!channel_.PipeReady()) {
      if (channel_.Lost()) {
        log_.Write(kLogFailShort);
        return kUpgradeBadParameter;
      }
      if (Pause(3) != 0) return kUpgradeAborted;
    }
  }
  log_.Write(kLogOk);

  log_.Write(kLogUpgradeDictate);
  // Twenty 50 ms pauses instead of one long one, so an abort is noticed within 50 ms.
  for (int i = 0; i < 20; ++i) {
    if (Pause(50) != 0) return kUpgradeAborted;
  }
  const std::vector<uint8_t> request = FramedRequest(wire::kBulkRequest);
  channel_.Write(request.data(), static_cast<int>(request.size()));
  uint8_t got = 0;
  if (const int r = WaitByte(kAnswerWaitMs, &got); r != 0) return r;
  if (got != wire::kAck) {
    lastByte_ = got;
    return kUpgradeUnexpectedByte;
  }
  log_.Write(kLogWaitingBootBulk);
  // One application answer byte is tolerated before the boot loader reports ready; a second one,
  // or any other byte, is kept in lastByte_ and ends the connect.
  bool bangSeen = false;
  for (;;) {
    if (const int r = WaitByte(kAnswerWaitMs, &got); r != 0) return r;
    if (got == wire::kBootReady) break;
    if (got == wire::kAppAnswer && !bangSeen) {
      bangSeen = true;
      continue;
    }
    lastByte_ = got;
    return kUpgradeUnexpectedByte;
  }
  log_.Write(kLogOkShort);
  return 0;
}

// Each frame is resent until it is acknowledged, and bytesSent_ advances only after an
// acknowledgement. Example: 100000 bytes with a frame size of 4096 go out as 24 full frames and
// one frame of 1696 bytes. Every early exit first logs the progress and elapsed seconds.
int CvKitOVUgdUSBV1::SendFrames(const std::vector<uint8_t>& data) {
  log_.Write(kLogSendDataBulk);
  const uint64_t start = platform::MonotonicMs();
  const int length = static_cast<int>(data.size());
  auto progress = [&] {
    log_.Write(kLogBulkProgress, PercentSent(), Seconds(platform::MonotonicMs() - start));
  };
  size_t offset = 0;
  while (offset < data.size()) {
    const size_t count = std::min<size_t>(static_cast<size_t>(frameSize_), data.size() - offset);
    const std::vector<uint8_t> frame = BulkDataFrame(data.data() + offset, count);
    for (;;) {
      if (AbortCheck() != 0) {
        progress();
        return kUpgradeAborted;
      }
      channel_.Write(frame.data(), static_cast<int>(frame.size()));
      uint8_t got = 0;
      // No time limit here; only an abort or a failure reported by WaitByte ends the wait.
      const int r = WaitByte(kForever, &got);
      if (r != 0) {
        progress();
        return r;
      }
      if (got == wire::kAck) break;
      if (got == wire::kRefused) {
        progress();
        return kUpgradeTimeout;
      }
      // The limit is checked before counting, so with errorCount_ starting at 0, sixteen bad
      // answers are resent and the seventeenth ends the transfer.
      if (errorCount_ >= kMaxFrameErrors) {
        progress();
        return kUpgradeTooManyErrors;
      }
      ++errorCount_;
      log_.Write(kLogBulkErrorCode, got);
    }
    offset += count;
    bytesSent_ = static_cast<int>(offset);
  }
  // The time is at least a millisecond, so a tiny part cannot divide by zero.
  const uint64_t elapsed = std::max<uint64_t>(1, platform::MonotonicMs() - start);
  const int64_t speed = static_cast<int64_t>(length) * 1000 / static_cast<int64_t>(elapsed) *
                        ((frameSize_ + 8) / frameSize_);
  log_.Write(kLogBulkSpeed, static_cast<int>(speed), Seconds(elapsed), errorCount_);
  return 0;
}

int CvKitOVUgdUSBV1::WaitConfiguration() {
  log_.Write(kLogConfigSystem);
  const uint64_t start = platform::MonotonicMs();
  uint64_t lastDot = start;
  for (;;) {
    uint8_t got = 0;
    // A busy byte prints a dot and reads again at once. Only a silent channel reaches the timeout,
    // loss, abort and poll checks below.
    if (channel_.Read(&got, 1) == 1) {
      if (got == wire::kBusy) {
        log_.Write(kLogBusyDot);
        continue;
      }
      if (got == wire::kAck) return 0;
      lastByte_ = got;
      return kUpgradeBadAnswer;
    }
    const uint64_t now = platform::MonotonicMs();
    if (now - start > kConfigWaitMs || channel_.Lost()) return kUpgradeTimeout;
    DotEachSecond(now, &lastDot);
    if (AbortCheck() != 0) return kUpgradeAborted;
    channel_.WaitReadable(kConfigPollMs);
  }
}

int CvKitOVUgdUSBV1::Run() {
  std::vector<uint8_t> data;
  if (!ReadPart(&data)) return kUpgradeFileError;
  // The frame size must fit the 16-bit count field of BulkDataFrame and must not be zero, because
  // it divides in SendFrames.
  if (frameSize_ <= 0 || frameSize_ > 0xFFFF) return kUpgradeBadParameter;
  if (const int r = Connect(); r != 0) return r;

  state_ = kStateSending;
  // Clears bytes left over from the connect handshake, so the stage answers below are read fresh.
  if (DiscardQueued() != 0) return kUpgradeAborted;
  dataLength_ = static_cast<int>(data.size());
  // The logged frame size is the data plus the 8 bytes of header and CRC, without any pad byte.
  log_.Write(kLogPrepareData, static_cast<int>(data.size()), frameSize_ + 8);
  const std::vector<uint8_t> parameters =
      BulkParameterPacket(static_cast<uint32_t>(data.size()), static_cast<uint32_t>(frameSize_));
  channel_.Write(parameters.data(), static_cast<int>(parameters.size()));
  // The device acknowledges the parameter packet in three stages. Any byte other than an
  // acknowledgement at any stage fails the run before a single data frame is sent.
  for (const char* stage : {kLogStageSendFrame, kLogStageAnalysis, kLogStageFlash}) {
    log_.Write("%s", stage);
    uint8_t got = 0;
    if (const int r = WaitByte(kForever, &got); r != 0) return r;
    if (got != wire::kAck) {
      log_.Write(kLogFailShort);
      return kUpgradeBadAnswer;
    }
    log_.Write(kLogOkShort);
  }
  log_.Write(kLogNewline);
  if (const int r = SendFrames(data); r != 0) return r;

  state_ = kStateDeviceBusy;
  return WaitConfiguration();
}

// BeginRun comes before Run, and Finish receives whatever code Run returns.
int CvKitOVUgdUSBV1::RunBulkUpgrade() {
  BeginRun();
  return Finish(Run());
}

}  // namespace flasher
