#pragma once

#include <cstdint>

namespace devlink {

// A framed request and its answer, sharing one buffer.
struct FramedRequest {
  uint8_t* payload = nullptr;
  int capacity = 0;   // room in payload for the answer
  int length = 0;     // in: payload length; out: answer length
  uint8_t type = 0;   // frame type byte
  bool sent = false;  // set when the whole frame went out
};

// A raw request and its answer, sharing one buffer.
struct RawRequest {
  uint8_t* buffer = nullptr;
  int capacity = 0;
  int length = 0;  // in: bytes to send; out: answer length
};

}  // namespace devlink
