/*
 * Keeps the shown text as a deque of entries, newest at the front, with chars_ tracking their
 * total length so that Text can reserve and AddReceived can trim by size. Exchanges are capped by
 * count, and their counter restarts at kExchangeCounterRestart, which also clears the display.
 * Received entries are capped by characters.
 */
#include "tools/tool_display.h"

#include <climits>

#include "tools/exchange_format.h"
#include "tools/tool_texts.h"

namespace tools {

int ToolDisplay::AddExchange(const std::string& commandEcho, const uint8_t* answer,
                             size_t answerCount, bool showHex, bool autoClear) {
  if (autoClear) {
    entries_.clear();
    chars_ = 0;
  } else {
    while (entries_.size() >= static_cast<size_t>(kMaxShownExchanges)) DropOldest();
  }
  if (exchangeCounter_ >= kExchangeCounterRestart) {
    // The display is cleared together with the restart, so numbers from before it and after it are
    // never shown side by side.
    exchangeCounter_ = 0;
    entries_.clear();
    chars_ = 0;
  }
  const int counter = exchangeCounter_++;
  PushNewest(FormatExchange(counter, commandEcho, answer, answerCount, showHex));
  return counter;
}

int ToolDisplay::AddReceived(const uint8_t* bytes, size_t count, bool showHex, bool autoClear,
                             const ScanFraming* framing) {
  int scans = 0;
  std::string entry = FormatMonitorEntry(entryCounter_, bytes, count, showHex, framing, &scans);
  // Wraps to 0 instead of overflowing past INT_MAX.
  entryCounter_ = entryCounter_ == INT_MAX ? 0 : entryCounter_ + 1;
  if (autoClear) {
    entries_.clear();
    chars_ = 0;
  }
  const size_t limit = static_cast<size_t>(kMaxDisplayChars);
  // An entry at least as long as the limit leaves room 0, so every older entry is dropped and it
  // is shown alone.
  const size_t room = entry.size() < limit ? limit - entry.size() : 0;
  while (!entries_.empty() && chars_ > room) DropOldest();
  PushNewest(std::move(entry));
  return scans;
}

void ToolDisplay::Clear() {
  entries_.clear();
  chars_ = 0;
  exchangeCounter_ = 0;
}

void ToolDisplay::Reset() {
  Clear();
  entryCounter_ = 0;
}

std::string ToolDisplay::Text() const {
  std::string text;
  text.reserve(chars_);
  for (const std::string& entry : entries_) text += entry;
  return text;
}

void ToolDisplay::SetCounters(int exchangeCounter, int entryCounter) {
  exchangeCounter_ = exchangeCounter;
  entryCounter_ = entryCounter;
}

void ToolDisplay::PushNewest(std::string entry) {
  chars_ += entry.size();
  entries_.push_front(std::move(entry));
}

void ToolDisplay::DropOldest() {
  chars_ -= entries_.back().size();
  entries_.pop_back();
}

}  // namespace tools
