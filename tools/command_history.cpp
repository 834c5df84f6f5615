/*
 * Keeps the console's history newest first. Add removes an equal entry, puts the text in front and
 * trims past kMaxHistory, so adding "a", "b", "a" gives ["a", "b"].
 */
#include "tools/command_history.h"

#include <algorithm>

#include "tools/tool_texts.h"

namespace tools {

void CommandHistory::Add(const std::string& text) {
  auto found = std::find(entries_.begin(), entries_.end(), text);
  if (found != entries_.end()) entries_.erase(found);
  entries_.insert(entries_.begin(), text);
  if (entries_.size() > static_cast<size_t>(kMaxHistory)) entries_.resize(kMaxHistory);
}

}  // namespace tools
