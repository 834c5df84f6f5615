#pragma once

#include <string>
#include <vector>

namespace tools {

// The console's sent commands, newest first, at most kMaxHistory of them.
class CommandHistory {
 public:
  // Puts text at the top; a text already present moves up instead of appearing twice.
  void Add(const std::string& text);
  const std::vector<std::string>& Entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

}  // namespace tools
