#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace tools {

struct ScanFraming;

// The console's display: command exchanges and monitored bursts, newest at the top, each kept as
// one entry so that trimming removes whole entries. Holds the two counters that number them.
class ToolDisplay {
 public:
  // Adds a console exchange. Auto Clear empties the display first; otherwise the oldest entries
  // go so that the newest kMaxShownExchanges remain. Returns the counter the exchange got.
  int AddExchange(const std::string& commandEcho, const uint8_t* answer, size_t answerCount,
                  bool showHex, bool autoClear);
  // Adds a monitored burst, its scans named by the framing when one is given. Auto Clear empties
  // the display first; otherwise the oldest entries go so that the text stays within
  // kMaxDisplayChars. Returns the number of scans in the burst.
  int AddReceived(const uint8_t* bytes, size_t count, bool showHex, bool autoClear,
                  const ScanFraming* framing = nullptr);

  // Empties the display and restarts the exchange counter.
  void Clear();
  // Empties the display and restarts both counters (the page is shown again).
  void Reset();

  std::string Text() const;
  size_t TextLength() const { return chars_; }
  size_t EntryCount() const { return entries_.size(); }
  int ExchangeCounter() const { return exchangeCounter_; }
  int EntryCounter() const { return entryCounter_; }
  // For tests of the counters' wrap-around.
  void SetCounters(int exchangeCounter, int entryCounter);

 private:
  void PushNewest(std::string entry);
  void DropOldest();

  std::deque<std::string> entries_;  // newest first
  size_t chars_ = 0;
  int exchangeCounter_ = 0;
  int entryCounter_ = 0;
};

}  // namespace tools
