#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// One complete thing the host sent.
struct HostMessage {
  enum class Kind {
    kProbe,  // the single byte '?'
    kFrame,  // 0x7E type LEN payload CHK
    kText,   // "QXT...", "qxt...", "FWL..." up to the end of its codes
    kNoise,  // bytes that start no message, or a frame cut short
  };
  Kind kind = Kind::kNoise;
  uint8_t frameType = 0;
  bool checksumOk = true;
  std::string payload;       // frame payload, or the whole text
  std::vector<uint8_t> raw;  // every byte as it arrived
};

// Cuts the host's byte stream into messages. Frames end by their length; text commands carry no
// terminator, so a text ends when a ';' is followed by something that cannot start another code,
// or when the line has been quiet for kTextQuietMs.
class MessageSplitter {
 public:
  static constexpr uint64_t kTextQuietMs = 40;
  static constexpr uint64_t kFrameQuietMs = 500;
  static constexpr size_t kMaxTextLength = 8192;

  void Feed(const uint8_t* data, size_t count, uint64_t nowMs, std::vector<HostMessage>* out);
  // Closes a text or drops a half frame once the line has been quiet long enough.
  void OnIdle(uint64_t nowMs, std::vector<HostMessage>* out);
  void Reset();
  // Completes a text whose last code is closed by ';' at once (the host is going away and the
  // quiet time will not come); anything else pending stays.
  void CompleteText(std::vector<HostMessage>* out);
  bool Idle() const { return state_ == State::kIdle; }

 private:
  enum class State { kIdle, kFrame, kText };

  void FeedIdle(uint8_t byte, std::vector<HostMessage>* out);
  void FeedFrame(uint8_t byte, std::vector<HostMessage>* out);
  // Returns false when the byte does not belong to the text (the text is then complete).
  bool FeedText(uint8_t byte, std::vector<HostMessage>* out);
  void FinishText(std::vector<HostMessage>* out);
  void FinishNoise(std::vector<HostMessage>* out);

  State state_ = State::kIdle;
  std::vector<uint8_t> current_;
  std::vector<uint8_t> noise_;
  bool inQuote_ = false;
  bool afterSemicolon_ = false;
  uint64_t lastByteMs_ = 0;
};

}  // namespace sim
