/*
 * Plays a device behind the link interface entirely in memory: bytes the test feeds queue in
 * input_, Read drains them, and each accepted Write is recorded and then handed to the reaction,
 * which may feed a reply. WaitReadable is where time passes: it first releases a scheduled chunk
 * whose due time falls within the wait, and otherwise blocks on cv_ until input arrives, HangUp
 * sets gone_, or the time-out runs out. One mutex guards all state, and Feed and HangUp notify cv_
 * only after releasing it.
 */
#include "support/fake_link.h"

namespace testsupport {

// The script becomes the reaction, so the text of each write gets its reply fed straight back, and
// silence ends waits at once because the script is the only source of replies.
FakeLink::FakeLink(Script script) : silenceEndsAtOnce_(true) {
  OnWrite([script = std::move(script)](FakeLink& link, const std::vector<uint8_t>& written) {
    link.FeedText(script(std::string(written.begin(), written.end())));
  });
}

bool FakeLink::IsOpen() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return open_;
}

int FakeLink::Open() {
  SetOpen(true);
  return 1;
}

int FakeLink::Close() {
  SetOpen(false);
  return 1;
}

int FakeLink::Read(uint8_t* buffer, int max) {
  std::lock_guard<std::mutex> guard(mutex_);
  ++reads_;
  int n = 0;
  // Copies at most max bytes and returns 0 when nothing is pending, without waiting.
  while (n < max && !input_.empty()) {
    buffer[n++] = input_.front();
    input_.pop_front();
  }
  return n;
}

int FakeLink::Write(const uint8_t* buffer, int count) {
  std::vector<uint8_t> chunk(buffer, buffer + count);
  Reaction reaction;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // A closed link neither records nor reacts, and it reports 0 bytes written.
    if (!open_) return 0;
    writes_.push_back(chunk);
    // A short write is recorded but skips the reaction, so the device never replies to it; given 5
    // bytes it reports 4.
    if (shortWrite_) return count - 1;
    // The reaction is copied under the lock and run after the lock is released, because it may
    // call Feed, which takes the same mutex.
    reaction = reaction_;
  }
  if (reaction) reaction(*this, chunk);
  return count;
}

devlink::WaitResult FakeLink::WaitReadable(int timeoutMs) {
  std::unique_lock<std::mutex> guard(mutex_);
  waits_.push_back(timeoutMs);
  if (!open_) return devlink::WaitResult::kGone;
  // Scheduled chunks are released only once everything already fed has been read.
  if (!scheduled_.empty() && input_.empty()) {
    // The device's next chunk is due gapMs after the previous one.
    const auto due = lastDelivery_ + std::chrono::milliseconds(gapMs_);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Example: with the last delivery 50 ms ago and gapMs 100, the chunk is due in 50 ms; a 200 ms
    // wait blocks until then and returns kReady, while a 30 ms wait skips this path.
    if (due <= limit) {
      // Only HangUp cuts this sleep short, and the chunk is delivered either way.
      cv_.wait_until(guard, due, [this] { return gone_; });
      input_.insert(input_.end(), scheduled_.front().begin(), scheduled_.front().end());
      scheduled_.pop_front();
      // The next gap counts from the actual delivery, not from the planned due time.
      lastDelivery_ = std::chrono::steady_clock::now();
      return devlink::WaitResult::kReady;
    }
  }
  if (input_.empty() && silenceEndsAtOnce_) return devlink::WaitResult::kGone;
  if (!cv_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                    [this] { return !input_.empty() || gone_; })) {
    return devlink::WaitResult::kTimeout;
  }
  // After a wake-up, pending input wins over gone_.
  return input_.empty() ? devlink::WaitResult::kGone : devlink::WaitResult::kReady;
}

void FakeLink::FlushInput() {
  std::lock_guard<std::mutex> guard(mutex_);
  input_.clear();
}

void FakeLink::Feed(const std::vector<uint8_t>& bytes) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    input_.insert(input_.end(), bytes.begin(), bytes.end());
  }
  cv_.notify_all();
}

void FakeLink::FeedText(const std::string& text) {
  Feed(std::vector<uint8_t>(text.begin(), text.end()));
}

void FakeLink::Schedule(std::vector<std::vector<uint8_t>> chunks, int gapMs) {
  std::lock_guard<std::mutex> guard(mutex_);
  scheduled_.assign(chunks.begin(), chunks.end());
  gapMs_ = gapMs;
  // The first chunk is due gapMs after this call.
  lastDelivery_ = std::chrono::steady_clock::now();
}

void FakeLink::HangUp() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    gone_ = true;
  }
  cv_.notify_all();
}

void FakeLink::SetOpen(bool open) {
  std::lock_guard<std::mutex> guard(mutex_);
  open_ = open;
}

void FakeLink::SetShortWrite(bool shortWrite) {
  std::lock_guard<std::mutex> guard(mutex_);
  shortWrite_ = shortWrite;
}

void FakeLink::OnWrite(Reaction reaction) {
  std::lock_guard<std::mutex> guard(mutex_);
  reaction_ = std::move(reaction);
}

void FakeLink::SetSilenceEndsAtOnce(bool atOnce) {
  std::lock_guard<std::mutex> guard(mutex_);
  silenceEndsAtOnce_ = atOnce;
}

std::vector<std::vector<uint8_t>> FakeLink::Writes() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return writes_;
}

std::vector<uint8_t> FakeLink::AllWritten() const {
  std::vector<uint8_t> all;
  for (const auto& w : Writes()) all.insert(all.end(), w.begin(), w.end());
  return all;
}

std::vector<std::string> FakeLink::WrittenTexts() const {
  std::vector<std::string> texts;
  for (const auto& w : Writes()) texts.emplace_back(w.begin(), w.end());
  return texts;
}

std::vector<int> FakeLink::Waits() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return waits_;
}

size_t FakeLink::Pending() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return input_.size();
}

int FakeLink::ReadCalls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return reads_;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

}  // namespace testsupport
