// burnwell-cli: Burnwell's firmware checks and upgrades from a shell.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "flasher/cli/cli_options.h"
#include "flasher/cli/flash_report.h"
#include "flasher/device_exchanges.h"
#include "flasher/device_probe.h"
#include "flasher/firmware_kit.h"
#include "flasher/flash_job.h"
#include "flasher/messages.h"
#include "flasher/products.h"
#include "flasher/transfer_rate.h"
#include "flasher/upgrade_record.h"
#include "flasher/upgrade_settings.h"
#include "flasher/verify.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/port_registry.h"
#include "platform/terminal.h"
#include "xpipe/xpipe_op.h"

namespace flasher::cli {
namespace {

// Set by the SIGINT/SIGTERM handler that RunFlash installs; FlashPort's poll loop reads it every
// kPollMs and stops the job. A volatile sig_atomic_t is the type a signal handler may write.
volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) {
  g_interrupted = 1;
}

// Interval of FlashPort's poll loop: progress, the silence timer and the interrupt flag are
// checked this often.
constexpr int kPollMs = 100;
// Characters of the terminal progress bar; percent * 40 / 100 of them are '#', e.g. 55 % fills 22.
constexpr int kBarWidth = 40;

// Texts keep the device's CR LF; a terminal wants LF.
std::string Lines(std::string text) {
  // First each CR LF is collapsed to LF by erasing its CR, then any lone CR left becomes LF; e.g.
  // "a\r\nb\rc" becomes "a\nb\nc".
  for (size_t pos; (pos = text.find("\r\n")) != std::string::npos;) text.erase(pos, 1);
  for (char& c : text) {
    if (c == '\r') c = '\n';
  }
  return text;
}

// Any family value other than the three named ones is described as a packet upgrade.
const char* FamilyName(int family) {
  switch (family) {
    case kFamilyRomLoader:
      return "loader upgrade, RomSST16.bin";
    case kFamilySstLoader:
      return "loader upgrade, 7312SST-D.bin";
    case kFamilyBulk:
      return "bulk upgrade on USB or a bridge, else loader upgrade";
    default:
      return "packet upgrade";
  }
}

// The engine of a product: its name in the table, or a product-list entry.
bool EngineOfProduct(const std::string& product, std::string* engine) {
  // Exact, case-sensitive match on the table's names; the first match wins, and *engine is left
  // untouched when none matches.
  for (const Product& p : ProductTable()) {
    if (product == p.name) {
      *engine = p.engine;
      return true;
    }
  }
  return false;
}

// The port could not be opened because another program holds it: name that program.
bool ReportHeldPort(const ProbeOutcome& probe, FlashReport& report) {
  // An empty portHolder means there is no holder to name, so the caller goes on.
  if (probe.portHolder.empty()) return false;
  report.Error(MessageText(Msg::PortHeld, false) + probe.portHolder);
  return true;
}

// A data pipe refused for safety ends the command with its reason; true then.
bool PipeRefused(int port) {
  // Only the data pipe (port 0) can be refused; XpipeRefusal gives an empty reason when it may be
  // opened.
  if (port != 0) return false;
  const std::string why = XpipeRefusal();
  if (why.empty()) return false;
  std::fprintf(stderr, "burnwell-cli: cannot open the USB data pipe: %s\n", why.c_str());
  return true;
}

// Probes one port and prints what answered: a boot loader (with any interrupted-upgrade record for
// this port), nothing (kExitNoDevice), or the application's baud, information and engine. prefixed
// marks output that belongs to a several-port probe.
int ProbePort(const CliOptions& o, int port, bool prefixed) {
  FlashReport report(port, o.json, prefixed);
  const ProbeOutcome d = ProbeDevice(port, "");
  // A refused pipe or a held port ends this port with kExitNoDevice before any probe result is
  // reported.
  if (PipeRefused(port) || ReportHeldPort(d, report)) return kExitNoDevice;
  report.Probe(d);
  if (d.bootLoader) {
    report.Say("Port: " + PortName(port));
    report.Say(Lines(MessageText(Msg::BootLoaderWaiting, false)));
    UpgradeRecord record;
    // record.part is zero-based, so part index 1 of 3 is shown as part 2/3.
    if (LoadUpgradeRecord(UpgradeRecordPath(DefaultSettingsPath(), port), &record)) {
      report.Say("Interrupted upgrade: engine " + record.engine + ", " + record.protocol +
                 " upgrade of " + record.firmwarePath + ", part " +
                 std::to_string(record.part + 1) + "/" + std::to_string(record.parts) + ", " +
                 std::to_string(record.bytesSent) + " bytes sent");
    }
    return kExitOk;
  }
  // A baud of 0 with no boot loader means no rate got an answer.
  if (d.baud == 0) {
    report.Error("no device answered on " + PortName(port));
    return kExitNoDevice;
  }
  report.Say("Port: " + PortName(port));
  // The data pipe has no baud rate, so this line is printed for serial ports only.
  if (port != 0)
    report.Say("Baud: " + std::to_string(d.baud) +
               (d.usbBridge ? " (USB bridge: answers at any rate)" : ""));
  report.Say("Device information: " + Lines(d.info));
  if (!d.engine.empty())
    report.Say("Engine: " + d.engine + " (" + FamilyName(EngineFamilyOf(d.engine)) + ")");
  return kExitOk;
}

// Every serial port where a device (its application or a boot loader) answers.
std::vector<int> AnsweringPorts() {
  // Every listed serial port is probed at once on its own thread; each thread writes only its own
  // slot of found, and 0 marks a port that did not answer. The result keeps the listing's order.
  const std::vector<platform::PortEntry> entries = platform::ListSerialPorts();
  std::vector<int> found(entries.size(), 0);
  std::vector<std::thread> probes;
  for (size_t i = 0; i < entries.size(); ++i) {
    probes.emplace_back([&, i] {
      const ProbeOutcome d = ProbeDevice(entries[i].number, "");
      if (d.baud > 0 || d.bootLoader) found[i] = entries[i].number;
    });
  }
  // All probes are joined before found is read.
  for (auto& t : probes) t.join();
  std::vector<int> ports;
  for (int p : found) {
    if (p > 0) ports.push_back(p);
  }
  return ports;
}

int RunProbe(const CliOptions& o) {
  // --port all probes every port first; otherwise the ports from the command line are used as they
  // are.
  const std::vector<int> ports = o.allPorts ? AnsweringPorts() : o.ports;
  if (ports.empty()) {
    std::fprintf(stderr, "burnwell-cli: no device answered on any port\n");
    return kExitNoDevice;
  }
  int worst = kExitOk;
  // The largest exit code over all ports is returned; e.g. ports ending with 0 and 3 give 3.
  for (int port : ports) worst = std::max(worst, ProbePort(o, port, ports.size() > 1));
  return worst;
}

int RunInfo(const CliOptions& o, const std::string& engine) {
  KitTrailer trailer;
  const std::string unpackDir = DefaultUnpackDir();
  // The kit is unpacked only to be read, and its unpacked files are removed straight away, before
  // the parse result is examined.
  const int parsed = ParseKit(o.file, &trailer, unpackDir);
  RemoveUnpackedFiles(unpackDir, trailer);
  if (parsed == kKitUnreadable) {
    std::fprintf(stderr, "burnwell-cli: cannot read %s\n", o.file.c_str());
    return kExitUsage;
  }
  if (parsed == kKitCrcMismatch) {
    std::fprintf(stderr, "burnwell-cli: %s: %s", o.file.c_str(),
                 Lines(MessageText(Msg::KitCrcMismatch, false)).c_str());
    return kExitUsage;
  }
  if (parsed == kKitValid) {
    const KitDescription d = DescribeKit(trailer);
    std::printf("Firmware kit %s\n%s\n%s\n", o.file.c_str(), Lines(d.information).c_str(),
                Lines(d.products).c_str());
    if (!engine.empty() && !KitFitsEngine(engine, trailer)) {
      std::printf("%s", Lines(MessageText(Msg::KitEngineMismatch, false)).c_str());
      return kExitUpgradeFailed;
    }
    return kExitOk;
  }
  // A file with the kit's magic that still failed to parse is reported as a broken kit, not
  // described as a plain image.
  if (parsed == kKitNotAKit && trailer.HasMagic()) {
    std::fprintf(stderr, "burnwell-cli: %s",
                 Lines(MessageText(Msg::KitUnpackFailed, false)).c_str());
    return kExitUsage;
  }
  // Anything else is described as a plain image; its size comes from the trailer's entry 0.
  uint32_t word = 0;
  ReadFirstWord(o.file, &word);
  std::printf("Plain image %s: %u bytes, first word 0x%08X\n", o.file.c_str(), trailer.EntrySize(0),
              word);
  if (engine.empty()) return kExitOk;
  // CheckFirstWord: negative means the image does not fit the engine, 1 means it fits but its
  // first word matches more than once, anything else means it fits.
  const int fit = CheckFirstWord(o.file, engine);
  if (fit < 0) {
    std::printf("%s", Lines(MessageText(Msg::ImageEngineMismatch, false)).c_str());
    return kExitUpgradeFailed;
  }
  std::printf("Fits engine %s%s\n", engine.c_str(),
              fit == 1 ? " (warning: the first word matches more than once)" : "");
  return kExitOk;
}

// The progress lines: the share of the part's bytes the device acknowledged, and 100 % only
// once the device took the whole part. While the worker runs, a part whose upgrade has ended is
// not shown until its result is known; the last update, after the worker, shows how it ended.
class ProgressView {
 public:
  // The bar form is used only when stdout is a terminal; otherwise a line is printed for each
  // noticeable change.
  explicit ProgressView(const FlashJob& job) : job_(job), bar_(platform::IsTerminal(stdout)) {}

  void Update(bool jobEnded = false) {
    const int part = job_.CurrentPart();
    const int state = job_.State();
    // PartsWritten counts completed parts, so the current part is done once that count exceeds its
    // index.
    const bool written = job_.PartsWritten() > part;
    if (state == kStateFinished && !written && !jobEnded) return;
    const int length = job_.DataLength();
    // The 64-bit product keeps large parts from overflowing; e.g. 3,000,000 of 4,000,000 bytes
    // gives 75. A zero length shows 0 %.
    const int sent =
        length > 0 ? static_cast<int>(static_cast<int64_t>(job_.BytesSent()) * 100 / length) : 0;
    // Capped at 99 until the part is written, so 100 % appears only once the device has taken the
    // whole part.
    const int percent = written ? 100 : std::min(sent, 99);
    const char* what = written                     ? "written"
                       : state == kStateConnecting ? "waiting for the device"
                       : state == kStateSending    ? "sending"
                       : state == kStateDeviceBusy ? "device programming (do not cut the power)"
                                                   : "not written";
    const int parts = static_cast<int>(job_.Parts().size());
    rate_.Update(part, job_.BytesSent(), length, platform::MonotonicMs());
    // Speed and time left are shown only while bytes are still being sent.
    const std::string rate = state == kStateSending && !written
                                 ? RateText(rate_.BytesPerSecond(), rate_.SecondsLeft())
                                 : "";
    if (bar_) {
      const int filled = percent * kBarWidth / 100;
      const std::string status = rate.empty() ? what : std::string(what) + ", " + rate;
      std::printf("\r[%s%s] %3d%% part %d/%d %-44s", std::string(filled, '#').c_str(),
                  std::string(kBarWidth - filled, '.').c_str(), percent, part + 1, parts,
                  status.c_str());
      std::fflush(stdout);
      return;
    }
    // Without a bar, a line is printed only when the part or status changes or the percentage
    // enters a new ten; e.g. 37 to 41 prints, 41 to 49 does not.
    if (part != lastPart_ || std::string_view(what) != lastWhat_ ||
        percent / 10 != lastPercent_ / 10) {
      std::printf("part %d/%d: %s %d%%%s\n", part + 1, parts, what, percent,
                  rate.empty() ? "" : (", " + rate).c_str());
      std::fflush(stdout);
    }
    lastPart_ = part;
    // lastWhat_ views one of the string literals chosen above, so it stays valid between calls.
    lastWhat_ = what;
    lastPercent_ = percent;
  }
  // The final update passes jobEnded, so a part that ended unwritten is still shown; the newline
  // then ends the bar's line.
  void Done() {
    Update(true);
    if (bar_) std::printf("\n");
  }

 private:
  const FlashJob& job_;
  bool bar_;
  // Start at -1 so the first line-mode update always prints.
  int lastPart_ = -1, lastPercent_ = -1;
  std::string_view lastWhat_;
  TransferRate rate_;
};

// The firmware file is read, checked and (a kit) unpacked once, before any device is touched;
// a file that cannot be flashed is refused then. kExitOk when it may be flashed.
int LoadFirmwareFile(const CliOptions& o, bool chinese, LoadedFirmware* firmware) {
  const FirmwareCheck check = LoadFirmware(o.file, DefaultUnpackDir(), firmware);
  if (check == FirmwareCheck::Ok) return kExitOk;
  RemoveUnpackedParts(*firmware);
  const std::string why =
      check == FirmwareCheck::CrcMismatch    ? MessageText(Msg::KitCrcMismatch, chinese)
      : check == FirmwareCheck::UnpackFailed ? MessageText(Msg::KitUnpackFailed, chinese)
                                             : "cannot read " + o.file + "\n";
  std::fprintf(stderr, "burnwell-cli: %s", Lines(why).c_str());
  return kExitUsage;
}

// How one port's flash ended, for the summary of a flash of several devices.
struct PortRun {
  int port = 0;
  int exitCode = kExitUsage;
  int result = kUpgradeBadParameter;
  std::string engine;
  std::string outcome;  // one line
};

// Status word for the report's progress events; any state other than the three named ones reads as
// finished.
const char* StateText(int state) {
  return state == kStateConnecting   ? "waiting for the device"
         : state == kStateSending    ? "sending"
         : state == kStateDeviceBusy ? "device programming"
                                     : "finished";
}

std::string VerifyText(const VerifyOutcome& v, bool chinese) {
  // Verified gives the message followed by the device's information; otherwise the engine or
  // silence message is trimmed of surrounding newlines, and an answering device's information is
  // added in brackets.
  if (v.verified) return MessageText(Msg::Verified, chinese) + Lines(v.info);
  std::string text =
      Lines(MessageText(v.answered ? Msg::NotVerifiedEngine : Msg::NotVerifiedSilent, chinese));
  while (!text.empty() && text.front() == '\n') text.erase(0, 1);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (v.answered) text += " (" + Lines(v.info) + ")";
  return text;
}

// Probes one port, picks the engine (the device's, the options', or the interrupted upgrade's
// record), flashes every part of the loaded firmware and verifies. Runs on its own thread when
// several ports flash; they read the same unpacked parts.
PortRun FlashPort(const CliOptions& o, int port, std::string engine, const std::string& logPath,
                  const LoadedFirmware& firmware, bool prefixed) {
  const bool chinese = UserLanguageIsChinese();
  PortRun run;
  run.port = port;
  FlashReport report(port, o.json, prefixed);
  // Every return from FlashPort goes through finish, so the PortRun and the report's result event
  // agree.
  auto finish = [&](int exitCode, int result, const std::string& text) {
    run.exitCode = exitCode;
    run.result = result;
    run.outcome = text;
    report.Result(exitCode, result, text);
    return run;
  };

  FlashRequest request;
  request.port = port;
  request.workingBaud = o.baud;
  request.bulkToSerial = o.bulkToSerial;
  request.kernel = o.kernel;
  request.firmwarePath = o.file;
  request.logPath = logPath;
  request.unpackDir = firmware.unpackDir;
  request.product = o.product;
  request.recordPath = UpgradeRecordPath(DefaultSettingsPath(), port);
  // Zero verify seconds when --no-verify was given.
  request.verifySeconds = o.verify ? o.verifyWaitSeconds : 0;

  // Like the window: find the device first; one that runs its application is asked to enter
  // its boot loader before a loader or packet upgrade. One already waiting in its boot loader
  // goes straight to the boot loader's steps.
  const ProbeOutcome device = ProbeDevice(port, engine);
  if (PipeRefused(port)) return finish(kExitNoDevice, kUpgradeOpenFailed, "data pipe refused");
  if (ReportHeldPort(device, report))
    return finish(kExitNoDevice, kUpgradeOpenFailed, "the port is held by another program");
  report.Probe(device);
  // When the probe found no rate (a boot loader or silence), 115200 is used.
  request.baud = device.baud > 0 ? device.baud : 115200;
  request.deviceIdentified = device.identified;
  // An engine from the options takes precedence over the one the device reports.
  if (engine.empty()) engine = device.engine;
  if (device.bootLoader) {
    report.Say(Lines(MessageText(Msg::BootLoaderWaiting, chinese)));
    UpgradeRecord record;
    // The record supplies the engine only when neither the options nor the device gave one, and
    // its product only when none was given.
    if (LoadUpgradeRecord(request.recordPath, &record) && engine.empty()) {
      engine = record.engine;
      if (request.product.empty()) request.product = record.product;
    }
    if (engine.empty()) {
      report.Error(
          "a boot loader does not say which engine it is and no interrupted upgrade is recorded "
          "for " +
          PortName(port) + "; choose the product with --product (or --engine)");
      return finish(kExitUsage, kUpgradeBadParameter, "no engine");
    }
    report.Say("Continuing the upgrade for engine " + engine + ": every part is sent again.");
  }
  if (engine.empty()) {
    report.Error("the device did not say which engine it is; give --engine or --product");
    // With no baud the device never answered, so this counts as no device rather than a usage
    // error.
    return finish(device.baud > 0 ? kExitUsage : kExitNoDevice, kUpgradeBadParameter, "no engine");
  }
  request.engine = engine;
  run.engine = engine;

  FlashJob job;
  // The file was checked when it was loaded: only the engine is left to check.
  const FirmwareCheck check = job.Prepare(request, firmware);
  if (check == FirmwareCheck::EngineMismatch) {
    const std::string why = Lines(
        MessageText(job.IsKit() ? Msg::KitEngineMismatch : Msg::ImageEngineMismatch, chinese));
    report.Error(why);
    return finish(kExitUsage, kUpgradeBadParameter, why);
  }
  if (check == FirmwareCheck::Warning)
    report.Say("warning: " + Lines(MessageText(Msg::ImageEngineMismatch, chinese)));
  const size_t parts = job.Parts().size();
  report.Say("Flashing " + o.file + " (" + std::to_string(parts) + " part" +
             (parts == 1 ? "" : "s") + ") to " + PortName(port) + ", engine " + engine + " (" +
             FamilyName(EngineFamilyOf(engine)) + ")");

  std::atomic<bool> finished{false};
  int result = kUpgradeBadParameter;
  // Run executes on the worker; this thread polls the job every kPollMs for progress, interrupts
  // and silence, and may call Stop.
  std::thread worker([&] {
    result = job.Run();
    finished = true;
  });
  std::optional<ProgressView> view;
  // The progress view is drawn only for a single port without --json; parallel and JSON output go
  // through the report alone.
  if (!o.json && !prefixed) view.emplace(job);
  TransferRate rate;
  bool noDevice = false;
  bool verifyShown = false;
  // The device is silent while nothing moves: no state change and no byte acknowledged. The
  // bulk protocol waits for its acknowledgements without a time-out; a script must not hang.
  uint64_t quietSince = platform::MonotonicMs();
  // Start at -1 so the first poll counts as movement and reports the first part's start.
  int lastState = -1, lastBytes = -1, lastPart = -1;
  while (!finished.load()) {
    platform::SleepMs(kPollMs);
    if (view) view->Update();
    const uint64_t now = platform::MonotonicMs();
    const int state = job.State(), bytes = job.BytesSent(), part = job.CurrentPart();
    const int length = job.DataLength();
    // On a part change the previous part ends with kUpgradeNextPart and the new one starts; the
    // last part's end is reported after the join, with the real result.
    if (part != lastPart) {
      if (lastPart >= 0) report.PartEnd(lastPart, kUpgradeNextPart);
      report.PartStart(part, static_cast<int>(parts), job.Parts()[static_cast<size_t>(part)].type);
    }
    rate.Update(part, bytes, length, now);
    if (state == kStateSending || state == kStateDeviceBusy) {
      // A busy device is reported at 100 %; while sending, the percentage is acknowledged bytes
      // over the part length.
      const int percent = state == kStateDeviceBusy ? 100
                          : length > 0
                              ? static_cast<int>(static_cast<int64_t>(bytes) * 100 / length)
                              : 0;
      report.Progress(part, percent, bytes, length, rate.BytesPerSecond(), rate.SecondsLeft(),
                      StateText(state), now);
    }
    const bool verifying = job.Verifying();
    if (verifying && !verifyShown) {
      verifyShown = true;
      report.Say(std::string(view && platform::IsTerminal(stdout) ? "\n" : "") +
                 "Verifying: waiting up to " + std::to_string(o.verifyWaitSeconds) +
                 " s for the device's application");
    }
    const bool moving = state != lastState || bytes != lastBytes || part != lastPart;
    // Device programming and verifying reset the silence timer, because both can last long while
    // nothing moves.
    if (moving || state == kStateDeviceBusy || verifying) quietSince = now;
    lastState = state;
    lastBytes = bytes;
    lastPart = part;
    // Ctrl-C or SIGTERM stops the job; the loop still waits for the worker to finish.
    if (g_interrupted) job.Stop();
    // --wait 0 turns the silence limit off; e.g. --wait 30 stops the job after 30 s without
    // movement. noDevice keeps this Stop from being issued twice.
    if (o.waitSeconds > 0 && !noDevice && state != kStateDeviceBusy &&
        now - quietSince > static_cast<uint64_t>(o.waitSeconds) * 1000) {
      noDevice = true;
      job.Stop();
    }
  }
  worker.join();
  if (view) view->Done();
  // A job that ended before the first poll never reported a part start, so part 0's start is
  // reported here before its end.
  if (lastPart < 0) report.PartStart(0, static_cast<int>(parts), job.Parts().front().type);
  report.PartEnd(std::max(lastPart, 0), result);

  // Only an abort caused by the silence limit counts as no device; an abort after Ctrl-C is
  // reported as an ordinary failed upgrade.
  if (noDevice && result == kUpgradeAborted) {
    report.Error("no device answered on " + PortName(port) + " for " +
                 std::to_string(o.waitSeconds) + " s");
    report.Error("transfer log: " + job.LogPath());
    return finish(kExitNoDevice, result, "no device answered");
  }
  const std::string message =
      Lines(MessageWithLog(ResultMessage(result, port), chinese, job.LogPath()));
  if (result != kUpgradeOk) {
    report.Error(message + "\nresult " + std::to_string(result) +
                 "\ntransfer log: " + job.LogPath());
    return finish(kExitUpgradeFailed, result, "upgrade failed, result " + std::to_string(result));
  }
  report.Say(message);
  // Without verification a successful flash exits with kExitOk; with it, the exit code follows
  // v.verified.
  if (!job.VerifyRequested()) return finish(kExitOk, result, "flashed, not checked (--no-verify)");
  const VerifyOutcome& v = job.Verification();
  const std::string verifyText = VerifyText(v, chinese);
  report.Verify(v, verifyText);
  return finish(v.verified ? kExitOk : kExitUpgradeFailed, result, verifyText);
}

// Each device of a parallel flash writes its own transfer log beside the usual one.
std::string PortLogPath(int port) {
  // E.g. port 3 writes UpgradeLog-COM3.log in the folder of the usual log.
  const std::filesystem::path usual = DefaultLogPath();
  return (usual.parent_path() / ("UpgradeLog-" + PortName(port) + ".log")).string();
}

void PrintSummary(const std::vector<PortRun>& runs) {
  // Fixed-width columns: port, engine ("-" when none was chosen), exit code, one-line outcome.
  std::printf("\n%-6s %-13s %-7s %s\n", "Port", "Engine", "Exit", "Outcome");
  for (const PortRun& r : runs) {
    std::printf("%-6s %-13s %-7d %s\n", PortName(r.port).c_str(),
                r.engine.empty() ? "-" : r.engine.c_str(), r.exitCode, r.outcome.c_str());
  }
  std::fflush(stdout);
}

int RunFlash(const CliOptions& o, const std::string& engine) {
  LoadedFirmware firmware;
  // The firmware is loaded and checked once, before any port is probed; every port then reads the
  // same unpacked parts, which are removed only after all ports have finished.
  const int fileCheck = LoadFirmwareFile(o, UserLanguageIsChinese(), &firmware);
  if (fileCheck != kExitOk) return fileCheck;
  const std::vector<int> ports = o.allPorts ? AnsweringPorts() : o.ports;
  if (ports.empty()) {
    RemoveUnpackedParts(firmware);
    std::fprintf(stderr, "burnwell-cli: no device answered on any port\n");
    return kExitNoDevice;
  }

  // The handlers are installed only around the flash and reset to the default afterwards.
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::vector<PortRun> runs(ports.size());
  // A single named port flashes on this thread with the usual log and the progress view; --port
  // all takes the parallel path even when only one port answers.
  if (ports.size() == 1 && !o.allPorts) {
    runs[0] = FlashPort(o, ports[0], engine, DefaultLogPath(), firmware, false);
  } else {
    // Every device has its own channel and log; one that fails stops no other.
    std::vector<std::thread> workers;
    for (size_t i = 0; i < ports.size(); ++i) {
      // Each thread writes only its own slot of runs.
      workers.emplace_back([&, i] {
        runs[i] = FlashPort(o, ports[i], engine, PortLogPath(ports[i]), firmware, true);
      });
    }
    for (auto& w : workers) w.join();
    if (!o.json) PrintSummary(runs);
  }
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  RemoveUnpackedParts(firmware);
  int worst = kExitOk;
  for (const PortRun& r : runs) worst = std::max(worst, r.exitCode);
  return worst;
}

int Main(int argc, char** argv) {
  CliOptions o;
  std::string error;
  if (!ParseCliOptions(argc, argv, &o, &error)) {
    std::fprintf(stderr, "burnwell-cli: %s\n%s", error.c_str(), UsageText());
    return kExitUsage;
  }
  if (o.help) {
    std::printf("%s", UsageText());
    return kExitOk;
  }
  std::string engine = o.engine;
  // --product is turned into its engine here; an unknown product is a usage error before any
  // command runs.
  if (!o.product.empty() && !EngineOfProduct(o.product, &engine)) {
    std::fprintf(stderr, "burnwell-cli: unknown product %s\n", o.product.c_str());
    return kExitUsage;
  }
  int code = kExitUsage;
  // Anything other than probe or info runs flash; ParseCliOptions accepts only these three
  // commands.
  if (o.command == "probe")
    code = RunProbe(o);
  else if (o.command == "info")
    code = RunInfo(o, engine);
  else
    code = RunFlash(o, engine);
  // Runs after whichever command ran, whatever its exit code.
  platform::RemovePrivateTempDir();
  return code;
}

}  // namespace
}  // namespace flasher::cli

int main(int argc, char** argv) {
  // Set up before any output, so UTF-8 text, such as the Chinese messages, prints correctly.
  platform::UseUtf8Console();
  return flasher::cli::Main(argc, argv);
}
