// scanner-sim's message splitter, fed whatever a host sends in chunks at any pace: every byte
// comes out in exactly one message, in order, and no message outgrows its limits.

#include "fuzz_support.h"
#include "sim/message_splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  sim::MessageSplitter splitter;
  std::vector<uint8_t> sent;
  std::vector<sim::HostMessage> messages;
  uint64_t now = 1000;
  while (in.remaining_bytes() > 0) {
    const int gap = in.ConsumeIntegralInRange(0, 3);
    // The gap is 0 ms, 5 ms, exactly kTextQuietMs or 600 ms, so chunks arrive back to back, close
    // together, right at the text quiet time, or long after it.
    now += gap == 0 ? 0 : gap == 1 ? 5 : gap == 2 ? sim::MessageSplitter::kTextQuietMs : 600;
    // An idle poll comes on about one round in eight (a draw of 0 from 0..7), so some chunks
    // follow a timeout check and others follow earlier bytes with no poll between them.
    if (in.ConsumeIntegralInRange(0, 7) == 0) splitter.OnIdle(now, &messages);
    const std::vector<uint8_t> chunk = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(1, 64));
    sent.insert(sent.end(), chunk.begin(), chunk.end());
    splitter.Feed(chunk.data(), chunk.size(), now, &messages);
  }
  // Ending the text and then idling ten frame quiet times later must flush whatever is still held,
  // so Idle() has to hold.
  splitter.CompleteText(&messages);
  splitter.OnIdle(now + 10 * sim::MessageSplitter::kFrameQuietMs, &messages);
  FUZZ_CHECK(splitter.Idle(), "the splitter holds bytes after a long quiet time");

  std::vector<uint8_t> out;
  // The stream is rebuilt from raw rather than payload, because a frame's payload is five bytes
  // shorter than its raw bytes.
  for (const sim::HostMessage& m : messages) {
    FUZZ_CHECK(!m.raw.empty(), "an empty message");
    if (m.kind == sim::HostMessage::Kind::kText)
      FUZZ_CHECK(m.payload.size() <= sim::MessageSplitter::kMaxTextLength, "text too long");
    if (m.kind == sim::HostMessage::Kind::kProbe)
      FUZZ_CHECK(m.raw.size() == 1 && m.raw[0] == '?', "a probe that is not '?'");
    if (m.kind == sim::HostMessage::Kind::kFrame)
      FUZZ_CHECK(m.raw.size() == m.payload.size() + 5 && m.raw[0] == 0x7E, "frame size wrong");
    out.insert(out.end(), m.raw.begin(), m.raw.end());
  }
  FUZZ_CHECK(out == sent, "bytes lost, added or reordered");
  return 0;
}
