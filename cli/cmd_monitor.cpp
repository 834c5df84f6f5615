// velcon-cli monitor: shows (and logs) what the device sends by itself, burst by burst, as the
// console page's receive monitor does: each scan named by its code ID or AIM identifier, as the
// device's configuration (read first) frames them.
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>

#include "cli/command.h"
#include "link/io_log.h"
#include "params/session_jobs.h"
#include "platform/clock.h"
#include "tools/exchange_format.h"
#include "tools/messages.h"
#include "tools/receive_monitor.h"
#include "tools/scan_names.h"
#include "tools/scan_rate.h"

namespace {

constexpr const char* kUsage = "monitor [--seconds N] [--hex] [--log FILE] [--no-names]";
constexpr int kMaxSeconds = 24 * 3600;

std::atomic<bool> interrupted{false};

void OnInterrupt(int) {
  interrupted.store(true);
}

// Reads the configuration for the prefixes and terminators that frame each scan. Without it (or
// when the device does not answer) the scans are shown unnamed.
tools::ScanFraming ReadFraming(cli::CliContext& context) {
  devlink::IOLog log;
  params::ParameterStore store;
  context.FillInterfaceBlock(store);
  const params::ReadResult read = params::RunFullRead(context.Session(), store, &log);
  if (!read.done || read.accepted == 0) {
    std::fprintf(stderr, "velcon-cli: the configuration could not be read; scans are not named\n");
    return {};
  }
  // Scans that crossed the read can leave answers that came too late on the line: they are no
  // scans.
  if (!read.unanswered.empty()) context.Transport().Drain(0);
  return tools::FramingFromBlocks(
      store.Block(params::kPrefixBlockId), params::BlockSlotCount(params::kPrefixBlockId),
      store.Block(params::kTerminatorBlockId), params::BlockSlotCount(params::kTerminatorBlockId));
}

std::string ScanCountLine(tools::ScanRate& rate) {
  char line[128];
  std::snprintf(line, sizeof line, tools::kScanCountFormat, rate.Total(),
                rate.PerMinute(platform::MonotonicMs()));
  return line;
}

int RunMonitor(cli::CliContext& context) {
  const bool hex = context.TakeFlag("--hex");
  const bool names = !context.TakeFlag("--no-names");
  std::string secondsText, logPath;
  bool secondsGiven = false, logGiven = false;
  if (!context.TakeValue("--seconds", &secondsText, &secondsGiven) ||
      !context.TakeValue("--log", &logPath, &logGiven)) {
    return context.UsageError("--seconds and --log take a value", kUsage);
  }
  if (!context.Args().empty())
    return context.UsageError("unexpected argument \"" + context.Args()[0] + "\"", kUsage);
  int seconds = 0;
  if (secondsGiven && !cli::ParseInt(secondsText, 1, kMaxSeconds, &seconds)) {
    return context.UsageError("--seconds takes a whole number from 1 to 86400", kUsage);
  }
  if (logGiven && logPath.empty()) return context.UsageError("--log needs a file name", kUsage);
  if (!context.OpenLink()) return cli::kExitNoDevice;

  const tools::ScanFraming framing = names ? ReadFraming(context) : tools::ScanFraming();
  tools::ScanRate rate;
  tools::ReceiveMonitor monitor(context.Transport());
  std::string error;
  if (logGiven && !monitor.StartLog(logPath, "", &error)) {
    return context.Fail(cli::kExitDeviceFailed, "cannot write the log " + logPath + ": " + error);
  }
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  // On standard error, so that the results stay clean: from here on every scan is shown (a
  // script driving the device waits for this line).
  std::fprintf(stderr, "velcon-cli: watching for scans\n");
  std::fflush(stderr);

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
      // One object a scan; scans of one burst share its entry number.
      const std::vector<tools::NamedScan> scans = tools::NameScans(framing, bytes, count);
      for (const tools::NamedScan& scan : scans) {
        const auto* data = reinterpret_cast<const uint8_t*>(scan.bytes.data());
        cli::JsonObject json;
        json.Add("count", counter).Add("length", static_cast<int>(scan.bytes.size()));
        if (scan.symbology.empty()) {
          json.AddRaw("symbology", "null");
        } else {
          json.Add("symbology", scan.symbology);
        }
        context.Print(json.Add("data", cli::HexBytes(data, scan.bytes.size()))
                          .Add("text", cli::EscapedText(data, scan.bytes.size()))
                          .Str());
      }
      rate.Add(platform::MonotonicMs(), static_cast<int>(scans.size()));
    } else {
      int scans = 0;
      std::fputs(tools::FormatMonitorEntry(counter, bytes, count, hex, &framing, &scans).c_str(),
                 stdout);
      std::fflush(stdout);
      rate.Add(platform::MonotonicMs(), scans);
    }
    counter = counter == INT_MAX ? 0 : counter + 1;
  }
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (!context.Json()) context.Print(ScanCountLine(rate));
  return exitCode;
}

}  // namespace

VELCON_CLI_COMMAND(monitor) = {
    "monitor", kUsage, "show what the device sends by itself (scans), burst by burst", &RunMonitor};
