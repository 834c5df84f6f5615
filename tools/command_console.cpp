/*
 * Sends one console command over the transport and records the exchange. Send checks the link and
 * the text, then adds the text to the history before parsing, so refused commands still enter it.
 * It parses by the hex flag and refuses what cannot be built or framed. The bytes are copied into
 * a kMaxCommandBytes buffer that the transaction overwrites with the answer, which is kept in
 * lastAnswer_ and shown beside the command's echo. Status texts are collected through Say in the
 * order they occur.
 */
#include "tools/command_console.h"

#include "common/translate.h"
#include "link/frames.h"
#include "tools/messages.h"
#include "tools/tool_texts.h"

namespace tools {
namespace {

void Say(std::vector<std::string>* status, const char* english) {
  if (status) status->push_back(common::Translate(english));
}

}  // namespace

SendOutcome CommandConsole::Send(const std::string& text, std::vector<std::string>* status) {
  // Cleared first, so every early return leaves no answer from an earlier send behind.
  lastAnswer_.clear();
  if (!transport_.IsLinkOpen()) return SendOutcome::kNotConnected;
  if (text.empty()) return SendOutcome::kNothingToSend;
  history_.Add(text);

  const ParsedCommand command = ParseCommand(text, flags_.sendHex);
  switch (command.error) {
    case CommandError::kNone:
      break;
    case CommandError::kEmpty:
      return SendOutcome::kNothingToSend;
    case CommandError::kNotHex:
      Say(status, kMsgNotHexCommand);
      return SendOutcome::kRefused;
    case CommandError::kTooLong:
      Say(status, kMsgCommandTooLong);
      return SendOutcome::kRefused;
  }
  // A frame carries at most 2000 payload bytes; a longer one would go out as nothing and read
  // as "no answer", so it is refused as too long instead.
  if (flags_.packIt && command.bytes.size() > static_cast<size_t>(devlink::kMaxFramedPayload)) {
    Say(status, kMsgCommandTooLong);
    return SendOutcome::kRefused;
  }

  Say(status, kMsgSubmitting);
  // The buffer gets the full capacity, not just the command's length, because the transaction
  // writes the answer back into it up to that capacity.
  std::vector<uint8_t> buffer(kMaxCommandBytes);
  std::copy(command.bytes.begin(), command.bytes.end(), buffer.begin());
  const int length = static_cast<int>(command.bytes.size());
  int answered = 0;
  if (flags_.packIt) {
    devlink::FramedRequest request;
    request.payload = buffer.data();
    request.capacity = kMaxCommandBytes;
    request.length = length;
    answered = transport_.FramedTransaction(request, devlink::CLinkLock::kNoToken);
  } else {
    devlink::RawRequest request{buffer.data(), kMaxCommandBytes, length};
    answered = transport_.RawTransaction(request, devlink::CLinkLock::kNoToken);
  }
  // Only a positive count is an answer; zero or a negative result leaves lastAnswer_ empty.
  if (answered > 0) lastAnswer_.assign(buffer.begin(), buffer.begin() + answered);

  display_.AddExchange(CommandEcho(text, command.bytes, flags_.sendHex), lastAnswer_.data(),
                       lastAnswer_.size(), flags_.showHex, flags_.autoClear);
  Say(status, answered > 0 ? kMsgCapturedFeedback : kMsgNoFeedback);
  return answered > 0 ? SendOutcome::kAnswered : SendOutcome::kNoAnswer;
}

}  // namespace tools
