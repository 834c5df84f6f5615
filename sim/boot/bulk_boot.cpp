/*
 * Plays the bulk upgrade loader as a step machine fed from buffer_. The constructor acknowledges
 * the request and, after a reboot delay, sends '<' and starts waiting for the parameter packet.
 * That packet gives the total data length and the largest frame. Three timed ACKs then open the
 * frame step, where each frame is CRC-checked, judged by the shared fault rules, appended to
 * image_ and acknowledged. Once image_ reaches the announced length it is written out, and a timed
 * '$', '$', ACK sequence marks the part complete and hands the line back. Bytes that arrive
 * outside the parameter and frame steps are dropped.
 */
#include "sim/boot/bulk_boot.h"

#include <string>

#include "common/crc32.h"

namespace sim::boot {
namespace {

constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kRefused = 0x04;
constexpr int kRebootMs = 100;
constexpr int kStageMs = 50;
constexpr int kEraseMs = 200;
// The final ACK of configuration comes 450 ms after the last frame's ACK.
constexpr int kConfigureStepMs = 150;

// Reads a little-endian 32-bit value.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Length of a data frame on the wire: header, data, CRC and the padding byte that keeps a frame
// off a multiple of 32 bytes.
size_t WireLength(size_t dataBytes) {
  // 8 is 4 header bytes plus 4 CRC bytes; e.g. 24 data bytes make 32 and so 33 on the wire, while
  // 100 make 108.
  const size_t length = dataBytes + 8;
  return length % 32 == 0 ? length + 1 : length;
}

}  // namespace

BulkBoot::BulkBoot(ByteSink& out) {
  const uint8_t ack = kAck;
  out.Send(&ack, 1);
  // The '<' and the step change happen only on a tick at least 100 ms later, so bytes before that
  // are ignored.
  After(kRebootMs, [this](ByteSink& o) {
    o.Send("<");
    step_ = Step::kParameters;
  });
}

void BulkBoot::OnBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out) {
  // Bytes are counted for pacing even when the current step drops them.
  Received(count, line);
  if (step_ != Step::kParameters && step_ != Step::kFrames) return;
  buffer_.insert(buffer_.end(), data, data + count);
  // A chunk may hold several frames; each handler removes its bytes from buffer_, or the loop
  // returns to wait for more.
  for (;;) {
    if (step_ == Step::kParameters) {
      // The parameter packet is 02 02 00 09 00, data length (LE32 at 5), frame size (LE32 at 9),
      // then a CRC-32 of the first 13 bytes (LE32 at 13).
      if (buffer_.size() < 17) return;
      OnParameters(out);
    } else if (step_ == Step::kFrames) {
      if (buffer_.size() < 4) return;
      // The frame length is big-endian in bytes 2 and 3 and must be 1 to frameSize_.
      const size_t length = static_cast<size_t>(buffer_[2]) * 256 + buffer_[3];
      if (buffer_[0] != 0x02 || buffer_[1] != 0x02 || length == 0 || length > frameSize_) {
        // Lost the frame boundary: drop what came and ask for the frame again.
        buffer_.clear();
        const uint8_t nak = kNak;
        Reply(out, std::vector<uint8_t>{nak});
        return;
      }
      // The padding byte is waited for as well, so it never starts the next frame.
      if (buffer_.size() < WireLength(length)) return;
      OnFrame(out);
    } else {
      return;
    }
  }
}

void BulkBoot::OnParameters(ByteSink& out) {
  const bool good = buffer_[0] == 0x02 && buffer_[1] == 0x02 && buffer_[2] == 0x00 &&
                    buffer_[3] == 0x09 && buffer_[4] == 0x00 &&
                    common::Crc32(buffer_.data(), 13) == Le32(&buffer_[13]);
  dataLength_ = Le32(&buffer_[5]);
  frameSize_ = Le32(&buffer_[9]);
  buffer_.erase(buffer_.begin(), buffer_.begin() + 17);
  // kStages holds until the third timed ACK; bytes that arrive in between are dropped.
  step_ = Step::kStages;
  // The frame size must fit the two-byte length field of a frame.
  if (!good || frameSize_ == 0 || frameSize_ > 0xFFFF || Options().fault == BootFault::kRefuse) {
    Reply(out, kNak);
    step_ = Step::kDead;
    return;
  }
  // The ACKs go out at 50, 100 and 300 ms; only the third clears the image and opens the frame
  // step.
  After(kStageMs, [](ByteSink& o) { o.Send(std::string(1, static_cast<char>(kAck))); });
  After(2 * kStageMs, [](ByteSink& o) { o.Send(std::string(1, static_cast<char>(kAck))); });
  After(2 * kStageMs + kEraseMs, [this](ByteSink& o) {
    o.Send(std::string(1, static_cast<char>(kAck)));
    image_.clear();
    frameIndex_ = 0;
    step_ = Step::kFrames;
  });
}

void BulkBoot::OnFrame(ByteSink& out) {
  const size_t length = static_cast<size_t>(buffer_[2]) * 256 + buffer_[3];
  // The CRC covers header and data and is stored little-endian right after the data; the padding
  // byte is not checked.
  const bool good = common::Crc32(buffer_.data(), length + 4) == Le32(&buffer_[length + 4]);
  std::vector<uint8_t> data(buffer_.begin() + 4, buffer_.begin() + 4 + static_cast<long>(length));
  // The frame leaves the buffer before it is judged, so a frame asked for again is received fresh.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(WireLength(length)));
  const FrameFate fate = JudgeFrame(good, frameIndex_, kNak, kRefused, out);
  if (fate == FrameFate::kDropped) return;
  if (fate != FrameFate::kTake) {
    step_ = Step::kDead;  // a hang-up too: the bulk loader is started only by its request
    return;
  }
  image_.insert(image_.end(), data.begin(), data.end());
  ++frameIndex_;
  // The cut is checked before the ACK, so the frame that crosses the threshold is never
  // acknowledged.
  if (CutPowerAt(image_.size(), dataLength_, out)) {
    step_ = Step::kDead;
    return;
  }
  Reply(out, kAck);
  // Reaching or passing the announced length completes the part.
  if (image_.size() < dataLength_) return;
  WriteReceived(
      "part", image_,
      "FrameSize=" + std::to_string(frameSize_) + "\nFrames=" + std::to_string(frameIndex_) + "\n");
  // kBusy ignores any bytes during configuration.
  step_ = Step::kBusy;
  After(kConfigureStepMs, [](ByteSink& o) { o.Send("$"); });
  After(2 * kConfigureStepMs, [](ByteSink& o) { o.Send("$"); });
  After(3 * kConfigureStepMs, [this](ByteSink& o) {
    o.Send(std::string(1, static_cast<char>(kAck)));
    CompletedPart();
    LeaveToApplication();
  });
}

}  // namespace sim::boot
