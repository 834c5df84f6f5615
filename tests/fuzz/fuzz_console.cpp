// The console and the monitor: the command parser (text, escapes, hex) and the display of what
// came back, with scans split and named by the framing the device's configuration gives. Hex
// echoes parse back to the same bytes; the display keeps its limits whatever arrives; splitting
// into scans keeps every byte.

#include <memory>
#include "fuzz_support.h"

#include "tools/command_parser.h"
#include "tools/scan_names.h"
#include "tools/tool_display.h"
#include "tools/tool_texts.h"

namespace {

// Words of a block as read from the device, exactly as many as given, so that reading past them
// is caught.
std::unique_ptr<uint32_t[]> Words(FuzzedDataProvider& in, int count) {
  std::unique_ptr<uint32_t[]> words(new uint32_t[static_cast<size_t>(std::max(count, 1))]);
  for (int i = 0; i < count; ++i) words[i] = in.ConsumeIntegral<uint32_t>();
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  tools::ToolDisplay display;
  // The scan framing as the configuration read from the device says (either block may be
  // missing or short).
  const int prefixSlots = in.ConsumeIntegralInRange(-1, 80);
  const int terminatorSlots = in.ConsumeIntegralInRange(-1, 12);
  const auto prefix = Words(in, prefixSlots);
  const auto terminator = Words(in, terminatorSlots);
  const tools::ScanFraming framing = tools::FramingFromBlocks(
      prefixSlots < 0 ? nullptr : prefix.get(), std::max(prefixSlots, 0),
      terminatorSlots < 0 ? nullptr : terminator.get(), std::max(terminatorSlots, 0));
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
      const bool named = in.ConsumeBool();
      const int scans = display.AddReceived(answer.data(), answer.size(), showHex, autoClear,
                                            named ? &framing : nullptr);
      const std::vector<tools::NamedScan> split =
          tools::NameScans(framing, answer.data(), answer.size());
      std::string joined;
      for (const tools::NamedScan& scan : split) joined += scan.bytes;
      FUZZ_CHECK(joined == std::string(answer.begin(), answer.end()),
                 "splitting into scans lost or added bytes");
      if (named) FUZZ_CHECK(scans == static_cast<int>(split.size()), "scan count differs");
    }
    FUZZ_CHECK(display.Text().size() == display.TextLength(), "display length out of step");
  }
  return 0;
}
