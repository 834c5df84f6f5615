/*
 * Emulates the packet-style boot loader. A '?' probe opens command mode, where CRC-32 packets set
 * the transfer parameters and each one gets an answer packet. '>Start' switches to CRC-32 data
 * frames. After the last frame, the first DataLens bytes are recorded as the part, and a timed
 * configuration sequence returns the loader to command mode. step_ routes every byte, and packet_
 * and frame_ hold the partial packet or frame between calls.
 */
#include "sim/boot/packet_boot.h"

#include <cstdlib>

#include "common/crc32.h"
#include "sim/boot/engine_profiles.h"

namespace sim::boot {
namespace {

constexpr size_t kMaxCommand = 1024;
constexpr int kConfigureStepMs = 150;

// Reads four bytes most significant first, the same order Answer uses when it writes its CRC.
uint32_t Msb32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Returns -1 when there is no colon; atoi gives 0 for text that is not a number.
int ValueAfterColon(const std::string& text) {
  const auto colon = text.find(':');
  return colon == std::string::npos ? -1 : std::atoi(text.c_str() + colon + 1);
}

}  // namespace

void PacketBoot::OnBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out) {
  Received(count, line);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = data[i];
    switch (step_) {
      case Step::kWaitProbe:
        if (byte != '?') break;
        AnswerFirstProbe(out);
        packet_.clear();
        step_ = Step::kCommands;
        break;
      case Step::kCommands:
        OnCommandByte(byte, out);
        break;
      case Step::kFrames:
        if (CollectFrame(byte, static_cast<size_t>(frameSize_) + 5)) OnFrame(out);
        break;
      case Step::kBusy:
      case Step::kDead:
        break;
    }
  }
}

void PacketBoot::OnCommandByte(uint8_t byte, ByteSink& out) {
  if (packet_.empty()) {
    // Outside a packet: the baud-rate handshake and late probes.
    if (byte == 0x02) {
      packet_.push_back(byte);
    } else if (byte == '%') {
      Reply(out, '%');
    } else if (byte == '?' && IsFreshProbe()) {
      AnswerProbe(out);
    }
    return;
  }
  packet_.push_back(byte);
  // The second byte must be 0x05; otherwise the partial packet is dropped and scanning resumes
  // with the next byte.
  if (packet_.size() == 2 && byte != 0x05) {
    packet_.clear();
    return;
  }
  if (packet_.size() < 4) return;
  // The length is big-endian in bytes 2 and 3; a length over 1024 drops the packet without an
  // answer.
  const size_t length = static_cast<size_t>(packet_[2]) * 256 + packet_[3];
  if (length > kMaxCommand) {
    packet_.clear();
    return;
  }
  // A packet is 4 header bytes, the payload and a 4-byte CRC. For "?OSVer" the length is 6, so the
  // packet completes at 14 bytes, with the CRC over bytes 0..9 checked against bytes 10..13.
  if (packet_.size() < length + 8) return;
  const bool good = common::Crc32(packet_.data(), length + 4) == Msb32(&packet_[length + 4]);
  const std::string text(packet_.begin() + 4, packet_.begin() + 4 + static_cast<long>(length));
  packet_.clear();
  // A bad CRC is answered "1" and the command is discarded without changing any state.
  if (!good) {
    Answer("1", out);
    return;
  }
  OnCommand(text, out);
}

void PacketBoot::OnCommand(const std::string& text, ByteSink& out) {
  const BootVersions versions = VersionsForBootType(bootType_);
  if (text == "?OSVer") return Answer(versions.os, out);
  if (text == "?BootVer") return Answer(versions.boot, out);
  if (text == "?HardVer") return Answer(versions.hard, out);
  if (text.rfind("#COMM:", 0) == 0) {
    baudCommand_ = text;
    return Answer("0", out);
  }
  if (text.rfind("!DataLens:", 0) == 0) {
    // Parameter commands store their value and fall through to the "0" answer at the end; the
    // kRefuse fault refuses DataLens only.
    if (Options().fault == BootFault::kRefuse) return Answer("1", out);
    dataLength_ = ValueAfterColon(text);
  } else if (text.rfind("!Frames:", 0) == 0) {
    frames_ = ValueAfterColon(text);
  } else if (text.rfind("!FrameSize:", 0) == 0) {
    frameSize_ = ValueAfterColon(text);
  } else if (text.rfind("!Address:", 0) == 0) {
    // The offsets 9 and 10 are the lengths of the "!Address:", "!FileType:" and "!FileName:"
    // prefixes.
    address_ = std::atoll(text.c_str() + 9);
  } else if (text.rfind("!FileType:", 0) == 0) {
    fileType_ = text.substr(10);
  } else if (text.rfind("!FileName:", 0) == 0) {
    fileName_ = text.substr(10);
  } else if (text == ">Start") {
    // The frames must hold at least DataLens bytes; the product is taken in long long. DataLens
    // 1000 with FrameSize 128 needs Frames 8 (1024 bytes), while Frames 7 (896 bytes) is answered
    // "1".
    const bool sane = dataLength_ > 0 && frameSize_ > 0 && frames_ > 0 &&
                      static_cast<long long>(frames_) * frameSize_ >= dataLength_;
    if (!sane) return Answer("1", out);
    Answer("0", out);
    frame_.clear();
    image_.clear();
    frameIndex_ = 0;
    step_ = Step::kFrames;
    return;
  } else if (text == "@NextDown") {
    Answer("0", out);
    step_ = Step::kWaitProbe;
    return;
  } else if (text == "@Exit") {
    Answer("0", out);
    LeaveToApplication();
    return;
  } else {
    return Answer("1", out);
  }
  Answer("0", out);
}

void PacketBoot::Answer(const std::string& payload, ByteSink& out) {
  // Answers use the same layout as incoming packets: "0" becomes 02 05 00 01 '0' followed by four
  // CRC bytes, nine bytes in all.
  std::vector<uint8_t> packet = {0x02, 0x05, static_cast<uint8_t>(payload.size() >> 8),
                                 static_cast<uint8_t>(payload.size() & 0xFF)};
  for (char c : payload) packet.push_back(static_cast<uint8_t>(c));
  const uint32_t crc = common::Crc32(packet.data(), packet.size());
  for (int shift = 24; shift >= 0; shift -= 8) packet.push_back(static_cast<uint8_t>(crc >> shift));
  Reply(out, packet);
}

void PacketBoot::OnFrame(ByteSink& out) {
  const size_t body = static_cast<size_t>(frameSize_) + 1;
  // A frame is frameSize_ + 5 bytes: 0x02, the payload, then a CRC-32 over the first frameSize_ +
  // 1 bytes, most significant byte first.
  const bool intact =
      frame_[0] == 0x02 && common::Crc32(frame_.data(), body) == Msb32(&frame_[body]);
  const FrameFate fate = JudgeFrame(intact, frameIndex_, '!', 'X', out);
  if (fate == FrameFate::kDead) step_ = Step::kDead;
  if (fate == FrameFate::kHungUp) step_ = Step::kWaitProbe;
  if (fate != FrameFate::kTake) return;
  image_.insert(image_.end(), frame_.begin() + 1, frame_.begin() + static_cast<long>(body));
  frame_.clear();
  if (CutPowerAt(image_.size(), static_cast<size_t>(dataLength_), out)) {
    step_ = Step::kDead;
    return;
  }
  Reply(out, '*');
  // Each taken frame gets a '*'; the part is recorded only after frame number frames_.
  if (++frameIndex_ < frames_) return;
  // Every frame carries frame-size bytes; the part is the first DataLens of them.
  const std::vector<uint8_t> part(image_.begin(), image_.begin() + dataLength_);
  WriteReceived(
      "part", part,
      "FileType=" + fileType_ + "\nAddress=" + std::to_string(address_) +
          "\nFrameSize=" + std::to_string(frameSize_) + "\nBootType=" + std::to_string(bootType_) +
          "\nFileName=" + fileName_ + "\nTail=" +
          std::string(image_.size() > part.size() && image_.back() == 0xFF ? "FF" : "") + "\n");
  step_ = Step::kBusy;
  Configure();
}

void PacketBoot::Configure() {
  After(kConfigureStepMs, [](ByteSink& o) { o.Send("*"); });
  // The '^' goes out 300 ms after the last frame, and only then does the loader take commands
  // again. File type, name and address are cleared for the next part, but DataLens, Frames and
  // FrameSize keep their values until set again.
  After(2 * kConfigureStepMs, [this](ByteSink& o) {
    o.Send("^");
    CompletedPart();
    fileType_.clear();
    fileName_.clear();
    address_ = -1;
    step_ = Step::kCommands;
  });
}

}  // namespace sim::boot
