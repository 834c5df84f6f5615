#pragma once

// A bare host for talking to scanner-sim byte by byte: the serial layer of the platform and the
// frame layout written out by hand, so these tests depend on nothing of the link or the
// parameter code.

#include <cstdint>
#include <string>
#include <vector>

#include "common/checksum.h"
#include "platform/clock.h"
#include "platform/serial_device.h"

namespace simtest {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// 0x7E type LEN_HI LEN_LO payload CHK.
inline Bytes RequestFrame(uint8_t type, const std::string& payload) {
  const auto len = static_cast<uint16_t>(payload.size());
  Bytes f;
  f.reserve(payload.size() + 5);
  f.push_back(0x7E);
  f.push_back(type);
  f.push_back(static_cast<uint8_t>(len >> 8));
  f.push_back(static_cast<uint8_t>(len & 0xFF));
  for (char c : payload) f.push_back(static_cast<uint8_t>(c));
  f.push_back(
      common::FrameChecksum(len, reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  return f;
}

inline Bytes QueryFrame(const std::string& query) {
  return RequestFrame(0x00, "3" + query);
}

class Host {
 public:
  bool Open(const std::string& path, platform::LineSettings line = {}) {
    return port_.Open(path, line);
  }
  void Close() { port_.Close(); }
  bool Send(const Bytes& bytes) {
    return port_.Write(bytes.data(), static_cast<int>(bytes.size())) ==
           static_cast<int>(bytes.size());
  }
  bool Send(const std::string& text) { return Send(ToBytes(text)); }
  // Collects up to count bytes; stops early once nothing has come for quietMs.
  Bytes Read(size_t count, int quietMs = 500) {
    Bytes got;
    uint8_t buf[65536];
    while (got.size() < count && port_.WaitReadable(quietMs)) {
      const int n = port_.Read(buf, static_cast<int>(std::min(sizeof buf, count - got.size())));
      if (n <= 0) break;  // hung up
      got.insert(got.end(), buf, buf + n);
    }
    return got;
  }
  // Sends and reads the answer frame (header, then LEN + 1 more bytes); the payload, or nothing.
  bool Query(const std::string& query, std::string* payload) {
    if (!Send(QueryFrame(query))) return false;
    const Bytes head = Read(4);
    if (head.size() != 4 || head[0] != 0x02 || head[1] != 0x00) return false;
    const size_t len = (size_t{head[2]} << 8) | head[3];
    const Bytes body = Read(len + 1);
    if (body.size() != len + 1) return false;
    if (common::FrameChecksum(static_cast<uint16_t>(len), body.data(), len) != body.back()) {
      return false;
    }
    payload->assign(body.begin(), body.end() - 1);
    return true;
  }
  platform::SerialDevice& Port() { return port_; }

 private:
  platform::SerialDevice port_;
};

}  // namespace simtest
