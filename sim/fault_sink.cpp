#include "sim/fault_sink.h"

#include <vector>

#include "sim/wire_bytes.h"

namespace sim {

void FaultSink::OnReconnect() {
  hangUpPending_ = false;
  sentThisConnection_ = 0;
}

void FaultSink::Send(const uint8_t* data, size_t count) {
  if (muted_ || faults_->silent || hangUpPending_ || count == 0) return;
  // Nobody is reading (a pty without a host, say): like a device's full output buffer, later
  // output is lost rather than piling up without end.
  if (queue_->PendingBytes() + count > kMaxPendingBytes) return;
  std::vector<uint8_t> bytes(data, data + count);
  if (faults_->garbage) {
    for (auto& b : bytes) {
      // Noise that can never pass for an answer: no ACK, no '!', no frame start.
      do {
        noiseSeed_ = noiseSeed_ * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(noiseSeed_ >> 24);
      } while (b == kAck || b == kProbeAnswer || b == kAnswerFrameStart || b == kNak);
    }
  }
  if (faults_->truncate) bytes.resize(bytes.size() / 2);
  if (faults_->corrupt && !bytes.empty()) bytes.back() = static_cast<uint8_t>(~bytes.back());
  if (faults_->hangupAfter >= 0) {
    const auto limit = static_cast<uint64_t>(faults_->hangupAfter);
    if (sentThisConnection_ + bytes.size() >= limit) {
      bytes.resize(static_cast<size_t>(limit - sentThisConnection_));
      faults_->hangupAfter = -1;  // one unplug; the device behaves once plugged back in
      hangUpPending_ = true;
    }
  }
  sentThisConnection_ += bytes.size();
  const uint64_t notBefore = nowUs_() + static_cast<uint64_t>(faults_->delayMs) * 1000;
  queue_->Push(bytes.data(), bytes.size(), notBefore);
}

}  // namespace sim
