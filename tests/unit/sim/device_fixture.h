#pragma once

// A ScannerDevice in-process with a sink that keeps what it sent.

#include <string>
#include <vector>

#include "sim/byte_handler.h"
#include "sim/scanner_device.h"

namespace simtest {

class CapturingSink : public sim::ByteSink {
 public:
  void Send(const uint8_t* data, size_t count) override { sent.append(data, data + count); }
  using sim::ByteSink::Send;
  void HangUp() override { hungUp = true; }
  std::string Take() {
    std::string s;
    s.swap(sent);
    return s;
  }
  std::string sent;
  bool hungUp = false;
};

class DeviceFixture {
 public:
  sim::FaultSettings faults;  // first, so the device can hold its address from the start

  explicit DeviceFixture(sim::DeviceConfig config = {}) : device_(WithFaults(config)) {
    std::string error;
    started_ = device_.Start(&error);
    startError_ = error;
  }

  // Sends bytes and lets the line go quiet, so a text batch is complete; returns the answer.
  std::string Exchange(const std::string& bytes) {
    device_.OnBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), line_, sink_);
    nowMs_ += 1000;
    device_.OnTick(nowMs_, line_, sink_);
    return sink_.Take();
  }
  // The payload of the answer frame to a query, or "<no frame>".
  std::string Query(const std::string& query);

  sim::ScannerDevice& Device() { return device_; }
  const sim::DeviceState& State() const { return device_.State(); }
  CapturingSink& Sink() { return sink_; }
  bool Started() const { return started_; }
  const std::string& StartError() const { return startError_; }

 private:
  sim::DeviceConfig WithFaults(sim::DeviceConfig c) {
    c.faults = &faults;
    return c;
  }

  sim::ScannerDevice device_;
  CapturingSink sink_;
  sim::LineState line_{9600, 1, true};
  uint64_t nowMs_ = 1000;
  bool started_ = false;
  std::string startError_;
};

inline std::string RequestFrame(uint8_t type, const std::string& payload) {
  std::string f = {char(0x7E), char(type), char(payload.size() >> 8), char(payload.size() & 0xFF)};
  uint8_t chk = 0xFF ^ static_cast<uint8_t>(payload.size() >> 8) ^
                static_cast<uint8_t>(payload.size() & 0xFF);
  for (char c : payload) chk ^= static_cast<uint8_t>(c);
  return f + payload + char(chk);
}

inline std::string DeviceFixture::Query(const std::string& query) {
  const std::string answer = Exchange(RequestFrame(0x00, "3" + query));
  if (answer.size() < 5 || answer[0] != 0x02 || answer[1] != 0x00) return "<no frame>";
  const size_t len = (size_t{static_cast<uint8_t>(answer[2])} << 8) | uint8_t(answer[3]);
  if (answer.size() != len + 5) return "<bad length>";
  uint8_t chk = 0xFF ^ uint8_t(answer[2]) ^ uint8_t(answer[3]);
  for (size_t i = 0; i < len; ++i) chk ^= uint8_t(answer[4 + i]);
  if (chk != uint8_t(answer.back())) return "<bad checksum>";
  return answer.substr(4, len);
}

}  // namespace simtest
