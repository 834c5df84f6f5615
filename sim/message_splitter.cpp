/*
 * Splits the host's bytes into probe, frame, text and noise messages with a three-state machine
 * fed one byte at a time. Noise is flushed before any message that follows it and at the end of
 * each Feed call, so messages come out in arrival order. A text also ends at a fixed command, at
 * the length cap or after a quiet time, and OnIdle must keep being called for that.
 */
#include "sim/message_splitter.h"

#include "common/checksum.h"
#include "sim/wire_bytes.h"

namespace sim {
namespace {

bool StartsText(uint8_t byte) {
  return byte == 'Q' || byte == 'q' || byte == 'F';
}
bool Printable(uint8_t byte) {
  return byte >= 0x20 && byte < 0x7F;
}
bool Digit(uint8_t byte) {
  return byte >= '0' && byte <= '9';
}

}  // namespace

void MessageSplitter::Reset() {
  state_ = State::kIdle;
  current_.clear();
  noise_.clear();
  inQuote_ = false;
  afterSemicolon_ = false;
}

void MessageSplitter::CompleteText(std::vector<HostMessage>* out) {
  if (state_ == State::kText && afterSemicolon_) FinishText(out);
}

void MessageSplitter::Feed(const uint8_t* data, size_t count, uint64_t nowMs,
                           std::vector<HostMessage>* out) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = data[i];
    switch (state_) {
      case State::kIdle:
        FeedIdle(byte, out);
        break;
      case State::kFrame:
        FeedFrame(byte, out);
        break;
      case State::kText:
        // A byte that ends the text may itself start the next message, so it is fed again from
        // idle.
        if (!FeedText(byte, out)) FeedIdle(byte, out);
        break;
    }
  }
  // Only calls that carried bytes restart the quiet timer that OnIdle measures.
  if (count > 0) lastByteMs_ = nowMs;
  // Noise is reported in the runs it arrived in, not byte by byte.
  FinishNoise(out);
}

void MessageSplitter::OnIdle(uint64_t nowMs, std::vector<HostMessage>* out) {
  const uint64_t quiet = nowMs - lastByteMs_;
  if (state_ == State::kText && quiet >= kTextQuietMs) {
    FinishText(out);
  } else if (state_ == State::kFrame && quiet >= kFrameQuietMs) {
    // A frame still incomplete after kFrameQuietMs is given up, and all of its bytes are reported
    // as noise.
    noise_.insert(noise_.end(), current_.begin(), current_.end());
    current_.clear();
    state_ = State::kIdle;
    FinishNoise(out);
  }
}

void MessageSplitter::FeedIdle(uint8_t byte, std::vector<HostMessage>* out) {
  if (byte == kProbe) {
    FinishNoise(out);
    HostMessage m;
    m.kind = HostMessage::Kind::kProbe;
    m.raw = {byte};
    out->push_back(std::move(m));
  } else if (byte == kRequestFrameStart) {
    FinishNoise(out);
    state_ = State::kFrame;
    current_ = {byte};
  } else if (StartsText(byte)) {
    FinishNoise(out);
    state_ = State::kText;
    current_ = {byte};
    inQuote_ = false;
    afterSemicolon_ = false;
  } else {
    noise_.push_back(byte);
  }
}

void MessageSplitter::FeedFrame(uint8_t byte, std::vector<HostMessage>* out) {
  current_.push_back(byte);
  if (current_.size() < kFrameHeaderSize) return;
  // LEN is big-endian in bytes 2 and 3: 0x01 0x02 gives 258.
  const size_t length = (size_t{current_[2]} << 8) | current_[3];
  if (length > kMaxRequestPayload) {
    // Not a frame after all: report the start byte as noise and look at the rest afresh.
    std::vector<uint8_t> rest(current_.begin() + 1, current_.end());
    noise_.push_back(current_[0]);
    current_.clear();
    state_ = State::kIdle;
    for (uint8_t b : rest) {
      if (state_ == State::kIdle) {
        FeedIdle(b, out);
      } else if (state_ == State::kFrame) {
        FeedFrame(b, out);
      } else if (!FeedText(b, out)) {
        FeedIdle(b, out);
      }
    }
    return;
  }
  // The frame ends after the header, LEN payload bytes and one checksum byte: with LEN 3 it is
  // kFrameHeaderSize + 4 bytes long.
  if (current_.size() < kFrameHeaderSize + length + 1) return;
  HostMessage m;
  m.kind = HostMessage::Kind::kFrame;
  m.frameType = current_[1];
  m.payload.assign(current_.begin() + kFrameHeaderSize,
                   current_.begin() + kFrameHeaderSize + length);
  // The checksum covers 2 + length bytes starting at the high LEN byte; a mismatch still yields
  // the frame, with checksumOk false.
  const uint8_t expected = common::FrameChecksum(&current_[2], 2 + length);
  m.checksumOk = expected == current_.back();
  m.raw = std::move(current_);
  current_.clear();
  state_ = State::kIdle;
  out->push_back(std::move(m));
}

bool MessageSplitter::FeedText(uint8_t byte, std::vector<HostMessage>* out) {
  // Inside quotes every byte is kept, even a non-printable one or ';', until the closing quote.
  if (inQuote_) {
    current_.push_back(byte);
    if (byte == '"') inQuote_ = false;
  } else if (afterSemicolon_ && !Digit(byte)) {
    FinishText(out);
    return false;
  } else if (!Printable(byte)) {
    FinishText(out);
    return false;
  } else {
    current_.push_back(byte);
    inQuote_ = byte == '"';
    afterSemicolon_ = byte == ';';
    // A fixed command is complete at its ';'; nothing else follows it.
    const std::string fixed = kRestoreCodeIdsCommand;
    if (afterSemicolon_ && current_.size() == fixed.size() &&
        std::equal(current_.begin(), current_.end(), fixed.begin())) {
      FinishText(out);
      return true;
    }
  }
  // At the cap the text is closed with this byte included, and the bytes after it start afresh
  // from idle.
  if (current_.size() >= kMaxTextLength) FinishText(out);
  return true;
}

void MessageSplitter::FinishText(std::vector<HostMessage>* out) {
  HostMessage m;
  m.kind = HostMessage::Kind::kText;
  m.payload.assign(current_.begin(), current_.end());
  m.raw = std::move(current_);
  // Clearing after the move makes current_ empty for certain, because a moved-from vector is only
  // guaranteed to be valid.
  current_.clear();
  state_ = State::kIdle;
  inQuote_ = false;
  afterSemicolon_ = false;
  out->push_back(std::move(m));
}

void MessageSplitter::FinishNoise(std::vector<HostMessage>* out) {
  if (noise_.empty()) return;
  HostMessage m;
  m.kind = HostMessage::Kind::kNoise;
  m.raw = std::move(noise_);
  noise_.clear();
  out->push_back(std::move(m));
}

}  // namespace sim
