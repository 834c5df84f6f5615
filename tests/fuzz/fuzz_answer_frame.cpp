// Answer frames as the receiver takes them from the device's byte stream, one after the other
// until the stream ends: a frame is accepted only whole and within the receive area.

#include "fuzz_link.h"
#include "fuzz_support.h"
#include "link/answer_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScriptedLink link(data, size);
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  devlink::AnswerArea area;
  size_t consumed = 0;
  while (link.Pending() > 0) {
    const size_t before = link.Pending();
    const devlink::AnswerResult result = devlink::ReceiveAnswerFrame(transport, area, 0);
    const size_t taken = before - link.Pending();
    FUZZ_CHECK(taken > 0, "the receiver read nothing from a stream with bytes");
    if (result == devlink::AnswerResult::kOk) {
      const uint8_t* frame = data + consumed;
      const int len = frame[2] * 256 + frame[3];
      FUZZ_CHECK(frame[0] == devlink::kAnswerFrameStart && frame[1] == 0, "bad header accepted");
      FUZZ_CHECK(len <= devlink::kMaxAnswerLen, "over-long answer accepted");
      FUZZ_CHECK(area.frameLength == len + devlink::kFrameOverhead, "frame length wrong");
      FUZZ_CHECK(taken == static_cast<size_t>(area.frameLength), "took more than the frame");
      FUZZ_CHECK(std::memcmp(area.bytes.data(), frame, taken) == 0, "frame bytes differ");
    } else {
      FUZZ_CHECK(area.frameLength == 0 && area.payloadLength() == 0, "refused frame kept");
      FUZZ_CHECK(taken <= area.bytes.size(), "refused frame read past the receive area");
    }
    consumed += taken;
  }
  return 0;
}
