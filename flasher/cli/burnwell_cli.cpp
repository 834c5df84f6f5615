// burnwell-cli: Burnwell's firmware checks and upgrades from a shell.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "flasher/cli/cli_options.h"
#include "flasher/device_exchanges.h"
#include "flasher/firmware_kit.h"
#include "flasher/flash_job.h"
#include "flasher/messages.h"
#include "flasher/products.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "xpipe/xpipe_op.h"

namespace flasher::cli {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) {
  g_interrupted = 1;
}

constexpr int kPollMs = 100;
constexpr int kBarWidth = 40;

// Texts keep the device's CR LF; a terminal wants LF.
std::string Lines(std::string text) {
  for (size_t pos; (pos = text.find("\r\n")) != std::string::npos;) text.erase(pos, 1);
  for (char& c : text) {
    if (c == '\r') c = '\n';
  }
  return text;
}

std::string PortName(int port) {
  return port == 0 ? "USB" : "COM" + std::to_string(port);
}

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
  for (const Product& p : ProductTable()) {
    if (product == p.name) {
      *engine = p.engine;
      return true;
    }
  }
  return false;
}

struct DeviceFound {
  bool answered = false;
  int baud = 115200;
  bool bridge = false;
  std::string info;
  std::string engine;
};

DeviceFound FindDevice(int port) {
  DeviceFound d;
  const int baud = FindBaud(port);
  if (baud < 0) return d;
  d.answered = true;
  d.bridge = baud == 0;
  d.baud = baud == 0 ? 115200 : baud;
  if (ReadDeviceInformation(port, d.baud, &d.info) > 0) EngineNameFromText(d.info, &d.engine);
  return d;
}

// A data pipe refused for safety ends the command with its reason; true then.
bool PipeRefused(int port) {
  if (port != 0) return false;
  const std::string why = XpipeRefusal();
  if (why.empty()) return false;
  std::fprintf(stderr, "burnwell-cli: cannot open the USB data pipe: %s\n", why.c_str());
  return true;
}

int RunProbe(const CliOptions& o) {
  const DeviceFound d = FindDevice(o.port);
  if (PipeRefused(o.port)) return kExitNoDevice;
  if (!d.answered) {
    std::fprintf(stderr, "burnwell-cli: no device answered on %s\n", PortName(o.port).c_str());
    return kExitNoDevice;
  }
  std::printf("Port: %s\n", PortName(o.port).c_str());
  if (o.port != 0)
    std::printf("Baud: %d%s\n", d.baud, d.bridge ? " (USB bridge: answers at any rate)" : "");
  std::printf("Device information: %s\n", Lines(d.info).c_str());
  if (!d.engine.empty()) {
    std::printf("Engine: %s (%s)\n", d.engine.c_str(), FamilyName(EngineFamilyOf(d.engine)));
  }
  return kExitOk;
}

int RunInfo(const CliOptions& o, const std::string& engine) {
  KitTrailer trailer;
  const std::string unpackDir = DefaultUnpackDir();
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
  if (parsed == kKitNotAKit && trailer.HasMagic()) {
    std::fprintf(stderr, "burnwell-cli: %s",
                 Lines(MessageText(Msg::KitUnpackFailed, false)).c_str());
    return kExitUsage;
  }
  uint32_t word = 0;
  ReadFirstWord(o.file, &word);
  std::printf("Plain image %s: %u bytes, first word 0x%08X\n", o.file.c_str(), trailer.EntrySize(0),
              word);
  if (engine.empty()) return kExitOk;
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
  explicit ProgressView(const FlashJob& job) : job_(job), bar_(platform::IsTerminal(stdout)) {}

  void Update(bool jobEnded = false) {
    const int part = job_.CurrentPart();
    const int state = job_.State();
    const bool written = job_.PartsWritten() > part;
    if (state == kStateFinished && !written && !jobEnded) return;
    const int length = job_.DataLength();
    const int sent =
        length > 0 ? static_cast<int>(static_cast<int64_t>(job_.BytesSent()) * 100 / length) : 0;
    const int percent = written ? 100 : std::min(sent, 99);
    const char* what = written                     ? "written"
                       : state == kStateConnecting ? "waiting for the device"
                       : state == kStateSending    ? "sending"
                       : state == kStateDeviceBusy ? "device programming (do not cut the power)"
                                                   : "not written";
    const int parts = static_cast<int>(job_.Parts().size());
    if (bar_) {
      const int filled = percent * kBarWidth / 100;
      std::printf("\r[%s%s] %3d%% part %d/%d %-44s", std::string(filled, '#').c_str(),
                  std::string(kBarWidth - filled, '.').c_str(), percent, part + 1, parts, what);
      std::fflush(stdout);
      return;
    }
    if (part != lastPart_ || std::string_view(what) != lastWhat_ ||
        percent / 10 != lastPercent_ / 10) {
      std::printf("part %d/%d: %s %d%%\n", part + 1, parts, what, percent);
      std::fflush(stdout);
    }
    lastPart_ = part;
    lastWhat_ = what;
    lastPercent_ = percent;
  }
  void Done() {
    Update(true);
    if (bar_) std::printf("\n");
  }

 private:
  const FlashJob& job_;
  bool bar_;
  int lastPart_ = -1, lastPercent_ = -1;
  std::string_view lastWhat_;
};

int RunFlash(const CliOptions& o, std::string engine) {
  const bool chinese = UserLanguageIsChinese();
  FlashRequest request;
  request.port = o.port;
  request.workingBaud = o.baud;
  request.bulkToSerial = o.bulkToSerial;
  request.kernel = o.kernel;
  request.firmwarePath = o.file;

  // A file that cannot be flashed is refused before the device is touched.
  {
    KitTrailer trailer;
    const std::string checkDir = DefaultUnpackDir();
    const int parsed = ParseKit(o.file, &trailer, checkDir);
    RemoveUnpackedFiles(checkDir, trailer);
    const bool unpackFailed = parsed == kKitNotAKit && trailer.HasMagic();
    if (parsed == kKitUnreadable || parsed == kKitCrcMismatch || unpackFailed ||
        (parsed == kKitNotAKit && trailer.EntrySize(0) == 0)) {
      const std::string why = parsed == kKitCrcMismatch ? MessageText(Msg::KitCrcMismatch, chinese)
                              : unpackFailed            ? MessageText(Msg::KitUnpackFailed, chinese)
                                                        : "cannot read " + o.file + "\n";
      std::fprintf(stderr, "burnwell-cli: %s", Lines(why).c_str());
      return kExitUsage;
    }
  }

  // Like the window: find the device first; one that runs its application is asked to enter
  // its boot loader before a loader or packet upgrade.
  const DeviceFound device = FindDevice(o.port);
  if (PipeRefused(o.port)) return kExitNoDevice;
  request.baud = device.baud;
  request.deviceIdentified = device.answered && device.info.size() > 5;
  if (engine.empty()) engine = device.engine;
  if (engine.empty()) {
    std::fprintf(stderr,
                 "burnwell-cli: the device did not say which engine it is; give --engine or "
                 "--product\n");
    return device.answered ? kExitUsage : kExitNoDevice;
  }
  request.engine = engine;

  FlashJob job;
  switch (job.Prepare(request)) {
    case FirmwareCheck::Unreadable:
      std::fprintf(stderr, "burnwell-cli: cannot read %s\n", o.file.c_str());
      return kExitUsage;
    case FirmwareCheck::CrcMismatch:
      job.Cleanup();
      std::fprintf(stderr, "burnwell-cli: %s",
                   Lines(MessageText(Msg::KitCrcMismatch, chinese)).c_str());
      return kExitUsage;
    case FirmwareCheck::UnpackFailed:
      job.Cleanup();
      std::fprintf(stderr, "burnwell-cli: %s",
                   Lines(MessageText(Msg::KitUnpackFailed, chinese)).c_str());
      return kExitUsage;
    case FirmwareCheck::EngineMismatch:
      job.Cleanup();
      std::fprintf(
          stderr, "burnwell-cli: %s",
          Lines(
              MessageText(job.IsKit() ? Msg::KitEngineMismatch : Msg::ImageEngineMismatch, chinese))
              .c_str());
      return kExitUsage;
    case FirmwareCheck::Warning:
      std::printf("warning: %s", Lines(MessageText(Msg::ImageEngineMismatch, chinese)).c_str());
      break;
    case FirmwareCheck::Ok:
      break;
  }
  std::printf("Flashing %s (%zu part%s) to %s, engine %s (%s)\n", o.file.c_str(),
              job.Parts().size(), job.Parts().size() == 1 ? "" : "s", PortName(o.port).c_str(),
              engine.c_str(), FamilyName(EngineFamilyOf(engine)));

  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::atomic<bool> finished{false};
  int result = kUpgradeBadParameter;
  std::thread worker([&] {
    result = job.Run();
    finished = true;
  });
  ProgressView view(job);
  bool noDevice = false;
  // The device is silent while nothing moves: no state change and no byte acknowledged. The
  // bulk protocol waits for its acknowledgements without a time-out; a script must not hang.
  uint64_t quietSince = platform::MonotonicMs();
  int lastState = -1, lastBytes = -1, lastPart = -1;
  while (!finished.load()) {
    platform::SleepMs(kPollMs);
    view.Update();
    const int state = job.State(), bytes = job.BytesSent(), part = job.CurrentPart();
    const bool moving = state != lastState || bytes != lastBytes || part != lastPart;
    if (moving || state == kStateDeviceBusy) quietSince = platform::MonotonicMs();
    lastState = state;
    lastBytes = bytes;
    lastPart = part;
    if (g_interrupted) job.Stop();
    if (o.waitSeconds > 0 && !noDevice && state != kStateDeviceBusy &&
        platform::MonotonicMs() - quietSince > static_cast<uint64_t>(o.waitSeconds) * 1000) {
      noDevice = true;
      job.Stop();
    }
  }
  worker.join();
  view.Done();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  job.Cleanup();

  if (noDevice && result == kUpgradeAborted) {
    std::fprintf(stderr, "burnwell-cli: no device answered on %s for %d s\n",
                 PortName(o.port).c_str(), o.waitSeconds);
    std::fprintf(stderr, "transfer log: %s\n", job.LogPath().c_str());
    return kExitNoDevice;
  }
  const std::string message =
      Lines(MessageWithLog(ResultMessage(result, o.port), chinese, job.LogPath()));
  if (result == kUpgradeOk) {
    std::printf("%s\n", message.c_str());
    return kExitOk;
  }
  std::fprintf(stderr, "%s\nresult %d\ntransfer log: %s\n", message.c_str(), result,
               job.LogPath().c_str());
  return kExitUpgradeFailed;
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
  if (!o.product.empty() && !EngineOfProduct(o.product, &engine)) {
    std::fprintf(stderr, "burnwell-cli: unknown product %s\n", o.product.c_str());
    return kExitUsage;
  }
  int code = kExitUsage;
  if (o.command == "probe")
    code = RunProbe(o);
  else if (o.command == "info")
    code = RunInfo(o, engine);
  else
    code = RunFlash(o, engine);
  platform::RemovePrivateTempDir();
  return code;
}

}  // namespace
}  // namespace flasher::cli

int main(int argc, char** argv) {
  return flasher::cli::Main(argc, argv);
}
