#pragma once

#include <cstdint>
#include <functional>

#include "sim/byte_handler.h"
#include "sim/faults.h"
#include "sim/output_queue.h"

namespace sim {

// The sink a device model writes to: applies the injected faults and queues the bytes for the
// transport. A hang-up asked for by the device or by "hangup:N" takes effect once everything
// queued before it has gone out.
class FaultSink : public ByteSink {
 public:
  // Enough for the largest picture (1280 x 1024) several times over.
  static constexpr size_t kMaxPendingBytes = 8u << 20;

  FaultSink(OutputQueue* queue, FaultSettings* faults, std::function<uint64_t()> nowUs)
      : queue_(queue), faults_(faults), nowUs_(std::move(nowUs)) {}

  void Send(const uint8_t* data, size_t count) override;
  using ByteSink::Send;
  void HangUp() override { hangUpPending_ = true; }
  size_t PendingBytes() const override { return queue_->PendingBytes(); }
  void DiscardPending() override { queue_->Clear(); }

  // While muted (the host's line settings do not match the device's) nothing reaches the host.
  void SetMuted(bool muted) { muted_ = muted; }
  bool HangUpPending() const { return hangUpPending_; }
  void OnReconnect();

 private:
  OutputQueue* queue_;
  FaultSettings* faults_;
  std::function<uint64_t()> nowUs_;
  bool muted_ = false;
  bool hangUpPending_ = false;
  uint64_t sentThisConnection_ = 0;
  uint32_t noiseSeed_ = 0x2545F491u;
};

}  // namespace sim
