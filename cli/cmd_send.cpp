// velcon-cli send: one raw or framed transaction, the answer printed as text or hex.
#include "cli/command.h"
#include "link/frames.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kUsage = "send [--hex] [--pack] TEXT";
// Room for the answer: far more than any answer frame or command reply.
constexpr int kAnswerCapacity = 8192;

int RunSend(cli::CliContext& context) {
  const bool hex = context.TakeFlag("--hex");
  const bool pack = context.TakeFlag("--pack");
  // Once the flags are taken, exactly one argument must remain, so text with spaces has to be
  // quoted as a single argument.
  if (context.Args().size() != 1) {
    return context.UsageError("send takes one TEXT (quote it when it has spaces)", kUsage);
  }
  const std::string& text = context.Args()[0];
  std::vector<uint8_t> request;
  if (hex) {
    if (!cli::ParseHexBytes(text, &request)) {
      return context.UsageError("--hex takes pairs of hexadecimal digits, e.g. \"3F\"", kUsage);
    }
  } else {
    // Without --hex the bytes of the text are sent as typed, with no terminator added.
    request.assign(text.begin(), text.end());
  }
  if (request.empty()) return context.UsageError("nothing to send", kUsage);
  // A framed request is limited to devlink::kMaxFramedPayload bytes and is refused before the link
  // is opened.
  if (pack && request.size() > static_cast<size_t>(devlink::kMaxFramedPayload)) {
    return context.UsageError("a framed payload holds at most 2000 bytes", kUsage);
  }
  // The request is copied into the answer buffer, so it cannot be longer than kAnswerCapacity.
  if (request.size() > static_cast<size_t>(kAnswerCapacity)) {
    return context.UsageError("at most 8192 bytes can be sent at once", kUsage);
  }
  if (!context.OpenLink()) return cli::kExitNoDevice;

  // One buffer carries the request in and the answer out: the transaction gets the request length
  // and the full capacity, and the answer is read from the start of the buffer afterwards.
  std::vector<uint8_t> buffer(kAnswerCapacity);
  std::copy(request.begin(), request.end(), buffer.begin());
  int answered = 0;
  bool sent = false;
  if (pack) {
    devlink::FramedRequest framed;
    framed.payload = buffer.data();
    framed.capacity = kAnswerCapacity;
    framed.length = static_cast<int>(request.size());
    answered = context.Transport().FramedTransaction(framed, devlink::CLinkLock::kNoToken);
    sent = framed.sent;
  } else {
    devlink::RawRequest raw{buffer.data(), kAnswerCapacity, static_cast<int>(request.size())};
    answered = context.Transport().RawTransaction(raw, devlink::CLinkLock::kNoToken);
    // A raw request has no sent flag, so it counts as written when an answer came back or when
    // raw.length reads 0 after the call.
    sent = answered > 0 || raw.length == 0;
  }
  if (!sent) return context.Fail(cli::kExitDeviceFailed, "the request could not be written");

  const uint8_t* answer = buffer.data();
  const size_t count = static_cast<size_t>(answered);
  cli::JsonObject json;
  json.Add("ok", answered > 0)
      .Add("sent", cli::HexBytes(request.data(), request.size()))
      .Add("framed", pack)
      .Add("answer", cli::HexBytes(answer, count))
      .Add("answer_text", cli::EscapedText(answer, count));
  // When nothing was answered, JSON output still prints the object with "ok": false, a note goes
  // to stderr, and the exit code is kExitDeviceFailed.
  if (answered == 0) {
    if (context.Json()) context.Print(json.Str());
    std::fprintf(stderr, "velcon-cli: no answer\n");
    return cli::kExitDeviceFailed;
  }
  // Text output shows the answer in hex with --hex and as escaped text otherwise, while the JSON
  // object carries both forms.
  context.PrintResult(hex ? cli::HexBytes(answer, count) : cli::EscapedText(answer, count), json);
  return cli::kExitDone;
}

}  // namespace

VELCON_CLI_COMMAND(send) = {
    "send", kUsage, "send TEXT (or --hex bytes) raw or as a frame (--pack), print the answer",
    &RunSend};
