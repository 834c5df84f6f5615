#pragma once

#include <string>
#include <vector>

#include "link/command_transport.h"
#include "tools/command_history.h"
#include "tools/command_parser.h"
#include "tools/tool_display.h"

namespace tools {

// The console's four check boxes.
struct ConsoleFlags {
  bool sendHex = false;
  bool packIt = false;
  bool showHex = false;
  bool autoClear = false;
};

enum class SendOutcome {
  kNotConnected,  // nothing sent: the caller asks for a connection
  kNothingToSend,
  kRefused,   // the command could not be built (see the status text)
  kNoAnswer,  // sent (or tried), nothing came back
  kAnswered,
};

// Sends console commands through the transport and records each exchange in the display. Runs
// on one thread (the window's); the transport's lock keeps its bytes apart from everyone else's.
class CommandConsole {
 public:
  explicit CommandConsole(devlink::CCommandTransport& transport) : transport_(transport) {}

  // status (if given) receives the translated status texts in the order they are shown.
  SendOutcome Send(const std::string& text, std::vector<std::string>* status = nullptr);

  ConsoleFlags& Flags() { return flags_; }
  const CommandHistory& History() const { return history_; }
  ToolDisplay& Display() { return display_; }
  const std::vector<uint8_t>& LastAnswer() const { return lastAnswer_; }

 private:
  devlink::CCommandTransport& transport_;
  ConsoleFlags flags_;
  CommandHistory history_;
  ToolDisplay display_;
  std::vector<uint8_t> lastAnswer_;
};

}  // namespace tools
