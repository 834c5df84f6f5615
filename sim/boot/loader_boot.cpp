/*
 * Emulates the loader-style boot loader one byte at a time. A '?' probe opens a session, then 2048
 * bytes of RAM loader arrive, then a handshake that may widen frames, then an echoed four-byte
 * header and XOR-checked frames. After the last frame comes timed erase and programming output.
 * step_ alone decides how each byte is read, and the callbacks scheduled by StartProgramming set
 * it back to kWaitProbe.
 */
#include "sim/boot/loader_boot.h"

#include <string>

namespace sim::boot {
namespace {

constexpr size_t kLoaderSize = 2048;
constexpr int kBigFrame = 254;
constexpr int kEraseTicks = 3;
constexpr int kEraseStepMs = 150;
constexpr int kProgramMs = 300;
// After programming the device restarts: its boot loader listens this long for a probe (the
// host's next part) before the application starts.
constexpr int kRestartWindowMs = 3000;

}  // namespace

void LoaderBoot::OnBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out) {
  Received(count, line);
  for (size_t i = 0; i < count; ++i) OnByte(data[i], out);
}

void LoaderBoot::OnByte(uint8_t byte, ByteSink& out) {
  switch (step_) {
    case Step::kWaitProbe:
      if (byte != '?') return;
      // probesSeen_ counts only probes that open a session; StartProgramming compares against it
      // to tell whether a host came back during the restart window.
      ++probesSeen_;
      AnswerFirstProbe(out);
      loader_.clear();
      step_ = Step::kLoader;
      return;
    case Step::kLoader:
      // Probes that were already on their way when '<' went out come before the loader.
      if (loader_.empty() && byte == '?') {
        if (IsFreshProbe()) AnswerProbe(out);
        return;
      }
      loader_.push_back(byte);
      // When the loader is complete the frame size resets to 14, so a '%' from an earlier session
      // does not carry over.
      if (loader_.size() == kLoaderSize) {
        WriteReceived("loader", loader_, "");
        frameSize_ = 14;
        step_ = Step::kHandshake;
      }
      return;
    case Step::kHandshake:
      if (byte == '%') {
        frameSize_ = kBigFrame;
        Reply(out, '%');
      } else if (byte == '?') {
        Reply(out, '*');
        echoed_ = 0;
        address_ = 0;
        frames_ = 0;
        step_ = Step::kEcho;
      }
      return;
    case Step::kEcho:
      // Late retries of the '?' above are answered again, not taken for the address.
      if (echoed_ == 0 && byte == '?') {
        Reply(out, '*');
        return;
      }
      Reply(out, byte);
      // Both header values arrive most significant byte first. Echoes 0x12 0x34 0x00 0x03 give
      // address 0x1234 (4660) and 3 frames; a frame count of zero skips straight to programming.
      if (echoed_ < 2)
        address_ = (address_ << 8) | byte;
      else
        frames_ = (frames_ << 8) | byte;
      if (++echoed_ == 4) {
        frame_.clear();
        image_.clear();
        frameIndex_ = 0;
        step_ = frames_ > 0 ? Step::kFrames : Step::kBusy;
        if (frames_ == 0) StartProgramming();
      }
      return;
    case Step::kFrames:
      // A frame is frameSize_ + 2 bytes (start byte, payload, check byte): 16 bytes at the default
      // size, 256 after a '%'.
      if (CollectFrame(byte, static_cast<size_t>(frameSize_) + 2)) OnFrame(out);
      return;
    case Step::kBusy:
    case Step::kDead:
      return;
  }
}

void LoaderBoot::OnFrame(ByteSink& out) {
  uint8_t sum = 0;
  // The XOR covers every byte before the check byte, including the 0x02 start byte.
  for (size_t i = 0; i + 1 < frame_.size(); ++i) sum ^= frame_[i];
  const bool intact = frame_[0] == 0x02 && sum == frame_.back();
  const FrameFate fate = JudgeFrame(intact, frameIndex_, '!', 'X', out);
  if (fate == FrameFate::kDead) step_ = Step::kDead;
  if (fate == FrameFate::kHungUp) step_ = Step::kWaitProbe;
  if (fate != FrameFate::kTake) return;
  // The image keeps only the payload, the bytes between the start byte and the check byte.
  image_.insert(image_.end(), frame_.begin() + 1, frame_.end() - 1);
  frame_.clear();
  // When CutPowerAt reports true, the session ends in kDead and this frame gets no '*'.
  if (CutPowerAt(image_.size(), static_cast<size_t>(frames_) * static_cast<size_t>(frameSize_),
                 out)) {
    step_ = Step::kDead;
    return;
  }
  Reply(out, '*');
  if (++frameIndex_ == frames_) {
    WriteReceived(
        "part", image_,
        "Address=" + std::to_string(address_) + "\nFrameSize=" + std::to_string(frameSize_) + "\n");
    step_ = Step::kBusy;
    StartProgramming();
  }
}

void LoaderBoot::StartProgramming() {
  // With the constants above, '$' goes out at 150, 300 and 450 ms, '%' at 600 ms and '@' at 900
  // ms.
  for (int i = 1; i <= kEraseTicks; ++i) {
    After(i * kEraseStepMs, [](ByteSink& o) { o.Send("$"); });
  }
  After((kEraseTicks + 1) * kEraseStepMs, [](ByteSink& o) { o.Send("%"); });
  // The device stays in its boot loader, ready for the next part.
  After((kEraseTicks + 1) * kEraseStepMs + kProgramMs, [this](ByteSink& o) {
    o.Send("@");
    CompletedPart();
    step_ = Step::kWaitProbe;
    const int probes = probesSeen_;
    // The probe count is captured so the application starts only if no probe reopened a session
    // within the 3 s window.
    After(kRestartWindowMs, [this, probes](ByteSink&) {
      if (step_ == Step::kWaitProbe && probesSeen_ == probes) LeaveToApplication();
    });
  });
}

}  // namespace sim::boot
