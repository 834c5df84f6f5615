// velcon-cli monitor: shows (and logs) what the device sends by itself, burst by burst, exactly
// as the console page's receive monitor does.
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>

#include "cli/command.h"
#include "platform/clock.h"
#include "tools/exchange_format.h"
#include "tools/receive_monitor.h"

namespace {

constexpr const char* kUsage = "monitor [--seconds N] [--hex] [--log FILE]";
constexpr int kMaxSeconds = 24 * 3600;

std::atomic<bool> interrupted{false};

void OnInterrupt(int) {
  interrupted.store(true);
}

// Takes "--name VALUE" out of args; false when the option is there without a value.
bool TakeValue(std::vector<std::string>& args, const std::string& name, std::string* value,
               bool* given) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != name) continue;
    if (i + 1 >= args.size()) return false;
    *value = args[i + 1];
    *given = true;
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    return true;
  }
  return true;
}

int RunMonitor(cli::CliContext& context) {
  const bool hex = context.TakeFlag("--hex");
  std::vector<std::string> args = context.Args();
  std::string secondsText, logPath;
  bool secondsGiven = false, logGiven = false;
  if (!TakeValue(args, "--seconds", &secondsText, &secondsGiven) ||
      !TakeValue(args, "--log", &logPath, &logGiven)) {
    return context.UsageError("--seconds and --log take a value", kUsage);
  }
  if (!args.empty()) return context.UsageError("unexpected argument \"" + args[0] + "\"", kUsage);
  int seconds = 0;
  if (secondsGiven && !cli::ParseInt(secondsText, 1, kMaxSeconds, &seconds)) {
    return context.UsageError("--seconds takes a whole number from 1 to 86400", kUsage);
  }
  if (logGiven && logPath.empty()) return context.UsageError("--log needs a file name", kUsage);
  if (!context.OpenLink()) return cli::kExitNoDevice;

  tools::ReceiveMonitor monitor(context.Transport());
  std::string error;
  if (logGiven && !monitor.StartLog(logPath, "", &error)) {
    return context.Fail(cli::kExitDeviceFailed, "cannot write the log " + logPath + ": " + error);
  }
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);

  // Each idle tick blocks in the operating system for the inactivity time, so the loop needs no
  // timer of its own and uses no processor while the device is silent.
  const uint64_t end = platform::MonotonicMs() + static_cast<uint64_t>(seconds) * 1000;
  int counter = 0;
  int exitCode = cli::kExitDone;
  while (!interrupted.load() && (!secondsGiven || platform::MonotonicMs() < end)) {
    if (!context.Transport().IsLinkOpen()) {
      exitCode = context.Fail(cli::kExitNoDevice, "the link closed");
      break;
    }
    tools::TickResult tick = monitor.Tick();
    if (tick.logFailed) {
      monitor.StopLog();
      context.Fail(cli::kExitDeviceFailed,
                   "writing the log failed, logging stopped: " + tick.logError);
      exitCode = cli::kExitDeviceFailed;
    }
    if (tick.burst.empty()) {
      // A device that hung up makes every wait return at once; stop instead of spinning.
      if (!tick.skipped && context.Session().Link().WaitReadable(0) == devlink::WaitResult::kGone) {
        exitCode = context.Fail(cli::kExitNoDevice, "the device hung up");
        break;
      }
      continue;
    }
    const uint8_t* bytes = tick.burst.data();
    const size_t count = tick.burst.size();
    if (context.Json()) {
      context.Print(cli::JsonObject()
                        .Add("count", counter)
                        .Add("length", static_cast<int>(count))
                        .Add("data", cli::HexBytes(bytes, count))
                        .Add("text", cli::EscapedText(bytes, count))
                        .Str());
    } else {
      std::fputs(tools::FormatMonitorEntry(counter, bytes, count, hex).c_str(), stdout);
      std::fflush(stdout);
    }
    counter = counter == INT_MAX ? 0 : counter + 1;
  }
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return exitCode;
}

}  // namespace

VELCON_CLI_COMMAND(monitor) = {
    "monitor", kUsage, "show what the device sends by itself (scans), burst by burst", &RunMonitor};
