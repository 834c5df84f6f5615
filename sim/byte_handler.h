#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sim {

// What the transport tells a device model about the line as the host has set it. On a
// pseudo-terminal the baud rate and stop bits are visible; data bits and parity are not.
struct LineState {
  int baud = 0;      // 0 when the transport has no line (the data-pipe socket)
  int stopBits = 1;  // 1 or 2
  bool serial = true;
};

// Where a device model sends its bytes. The transport applies pacing (--pace) and fault
// injection behind it.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Send(const uint8_t* data, size_t count) = 0;
  void Send(const std::string& text) {
    Send(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  // Drops the connection (a device unplugged); the transport reopens for the next host.
  virtual void HangUp() = 0;
  // Bytes sent but still waiting in the transport (paced or held back), and dropping them: a
  // device that stops a transfer midway (the picture upload's cancel byte).
  virtual size_t PendingBytes() const { return 0; }
  virtual void DiscardPending() {}
};

// The device side of a protocol: bytes in, bytes out. The transport calls OnBytes for every chunk
// the host sends and OnTick at least every 10 ms, so a model can run timed behaviour (paced
// erasing, periodic scans) without a thread of its own.
class ByteHandler {
 public:
  virtual ~ByteHandler() = default;
  virtual void OnBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out) = 0;
  virtual void OnTick(uint64_t nowMs, const LineState& line, ByteSink& out) {
    (void)nowMs;
    (void)line;
    (void)out;
  }
  // The host closed or reopened the connection.
  virtual void OnReconnect() {}
  // When the model next has something timed to do (monotonic ms); the transport then ticks it on
  // time instead of at its next regular tick. 0: nothing scheduled.
  virtual uint64_t NextDueMs() const { return 0; }
};

}  // namespace sim
