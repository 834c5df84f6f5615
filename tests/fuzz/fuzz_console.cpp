// The console: the command parser (text, escapes, hex) and the display of what came back. Hex
// echoes parse back to the same bytes; the display keeps its limits whatever arrives.

#include "fuzz_support.h"
#include "tools/command_parser.h"
#include "tools/tool_display.h"
#include "tools/tool_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  tools::ToolDisplay display;
  while (in.remaining_bytes() > 0) {
    const bool hexMode = in.ConsumeBool();
    const bool showHex = in.ConsumeBool();
    const bool autoClear = in.ConsumeIntegralInRange(0, 7) == 0;
    const std::string text = in.ConsumeRandomLengthString(9000);
    const tools::ParsedCommand command = tools::ParseCommand(text, hexMode);
    if (text.empty()) FUZZ_CHECK(command.error == tools::CommandError::kEmpty, "empty accepted");
    if (hexMode && command.error != tools::CommandError::kNotHex)
      FUZZ_CHECK(tools::IsHexCommandText(text), "non-hex text parsed in hex mode");
    if (hexMode && !text.empty() && !tools::IsHexCommandText(text))
      FUZZ_CHECK(command.error == tools::CommandError::kNotHex, "non-hex text not refused");
    if (command.error == tools::CommandError::kNone) {
      FUZZ_CHECK(!command.bytes.empty(), "an accepted command without bytes");
      FUZZ_CHECK(command.bytes.size() <= static_cast<size_t>(tools::kMaxCommandBytes),
                 "an over-long command accepted");
      if (!hexMode && command.bytes.size() != 2)
        FUZZ_CHECK(std::string(command.bytes.begin(), command.bytes.end()) == text,
                   "text mode changed plain text");
    } else {
      FUZZ_CHECK(command.bytes.empty(), "a refused command with bytes");
    }
    const std::string echo = tools::CommandEcho(text, command.bytes, hexMode);
    if (hexMode && command.error == tools::CommandError::kNone) {
      const tools::ParsedCommand again = tools::ParseCommand(echo, true);
      FUZZ_CHECK(again.error == tools::CommandError::kNone && again.bytes == command.bytes,
                 "the hex echo parses to other bytes");
    }

    const std::vector<uint8_t> answer = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 600));
    if (in.ConsumeBool()) {
      display.AddExchange(echo, answer.data(), answer.size(), showHex, autoClear);
      FUZZ_CHECK(display.EntryCount() <= static_cast<size_t>(tools::kMaxShownExchanges),
                 "more exchanges shown than allowed");
    } else {
      display.AddReceived(answer.data(), answer.size(), showHex, autoClear);
    }
    FUZZ_CHECK(display.Text().size() == display.TextLength(), "display length out of step");
  }
  return 0;
}
