// velcon-cli scan: searches serial ports for scanners with the Device Selection's scan engine,
// and resolves "--port auto" for the device commands.
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/auto_port.h"
#include "cli/command.h"
#include "link/discovery/blocking_scan_owner.h"
#include "link/discovery/port_memory.h"
#include "link/discovery/scan_table.h"
#include "link/discovery/scan_values.h"
#include "link/port_list.h"
#include "platform/terminal.h"

namespace {

using discovery::kAuto;

constexpr const char* kUsage =
    "scan [--port N|auto] [--baud B|auto] [--data-bits N|auto] [--parity N|O|E|auto] "
    "[--stop-bits 1|2|auto]";

// What to search: kAuto for every value of a parameter, every tested port for the port.
struct ScanWanted {
  int port = kAuto;
  int baud = kAuto;
  int dataBits = kAuto;
  int stopBits = kAuto;
  int parity = kAuto;
};

// The global options say what is fixed; what they leave out is searched.
ScanWanted FromGlobalOptions(const cli::GlobalOptions& options) {
  ScanWanted wanted;
  if (options.portGiven && !options.portAuto && !options.ManyDevices())
    wanted.port = options.settings.port;
  if (options.baudGiven) wanted.baud = options.settings.baud;
  if (options.lineGiven) {
    wanted.dataBits = options.settings.dataBits;
    wanted.stopBits = options.settings.stopBits;
    wanted.parity = options.settings.parity;
  }
  return wanted;
}

bool IsScannedBaud(int baud) {
  for (int listed : discovery::kBaudRates) {
    if (listed == baud) return true;
  }
  return false;
}

std::string ScannedBauds() {
  std::string text;
  for (int baud : discovery::kBaudRates) text += (text.empty() ? "" : ", ") + std::to_string(baud);
  return text;
}

bool ParseParity(const std::string& text, int* parity) {
  if (text.size() != 1) return false;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  for (int code = 0; cli::kParityLetters[code] != '\0'; ++code) {
    if (cli::kParityLetters[code] == letter) {
      *parity = code;
      return true;
    }
  }
  return false;
}

bool ParseScanArguments(const std::vector<std::string>& args, ScanWanted* wanted,
                        std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (i + 1 >= args.size()) {
      *error = option.rfind("--", 0) == 0 ? option + " needs a value" : "unexpected " + option;
      return false;
    }
    const std::string& value = args[++i];
    const bool autoValue = value == "auto";
    int parsed = kAuto;
    bool ok = true;
    if (option == "--port") {
      ok = autoValue || cli::ParseInt(value, discovery::kFirstPort, discovery::kLastPort, &parsed);
      wanted->port = parsed;
    } else if (option == "--baud") {
      ok = autoValue || (cli::ParseInt(value, 1, 4000000, &parsed) && IsScannedBaud(parsed));
      wanted->baud = parsed;
    } else if (option == "--data-bits") {
      ok = autoValue || cli::ParseInt(value, 5, 8, &parsed);
      wanted->dataBits = parsed;
    } else if (option == "--stop-bits") {
      ok = autoValue || cli::ParseInt(value, 1, 2, &parsed);
      wanted->stopBits = parsed;
    } else if (option == "--parity") {
      ok = autoValue || ParseParity(value, &parsed);
      wanted->parity = parsed;
    } else {
      *error = "unknown option " + option;
      return false;
    }
    if (!ok) {
      *error = option == "--baud"
                   ? "--baud takes one of " + ScannedBauds() + " or auto, not \"" + value + "\""
                   : option + " does not take \"" + value + "\"";
      return false;
    }
  }
  return true;
}

std::vector<int> PortsToSearch(int port) {
  if (port != kAuto) return {port};
  devlink::CPortList list;
  list.EnumerateAndTest();
  std::vector<int> ports;
  for (int i = 0; i < list.PortCount(); ++i) ports.push_back(list.GetPort(i));
  return ports;
}

std::string PortNames(const std::vector<int>& ports) {
  std::string text;
  for (int port : ports) text += (text.empty() ? "COM" : ", COM") + std::to_string(port);
  return text;
}

// "Progress: 42.5%" on one terminal line, rewritten in place.
class ProgressLine {
 public:
  explicit ProgressLine(bool on) : on_(on) {}
  ~ProgressLine() {
    if (shown_) std::fputc('\n', stderr);
  }
  void Show(double percent) {
    const int tenths = static_cast<int>(percent * 10.0);
    if (!on_ || tenths == lastTenths_) return;
    lastTenths_ = tenths;
    shown_ = true;
    std::fprintf(stderr, "\rProgress: %5.1f%%", percent);
    std::fflush(stderr);
  }

 private:
  bool on_;
  bool shown_ = false;
  int lastTenths_ = -1;
};

// True once the first device in table order is certain: a job has found one and every job
// before it has ended without.
bool FirstDeviceSettled(const discovery::ScanTable& table) {
  for (int i = 0; i < table.JobCount(); ++i) {
    const discovery::ScanJob& job = table.Job(i);
    if (job.found.load()) return true;
    if (!job.done.load()) return false;
  }
  return false;
}

// A device found, and how many tries it took.
struct Found {
  devlink::SerialSettings settings;
  int tries = 0;
};

// The value wanted as a one-value list, or the full list for kAuto.
std::vector<int> OneOrAll(int wanted, int remembered) {
  return {wanted == kAuto ? remembered : wanted};
}

// The remembered settings of port when they agree with what was asked for.
bool RememberedFits(const discovery::PortMemory& memory, int port, const ScanWanted& wanted,
                    discovery::ScanLists* lists) {
  const auto remembered = memory.Find(port);
  if (!remembered) return false;
  auto fits = [](int want, int value) { return want == kAuto || want == value; };
  if (!fits(wanted.baud, remembered->baud) || !fits(wanted.dataBits, remembered->dataBits) ||
      !fits(wanted.stopBits, remembered->stopBits) || !fits(wanted.parity, remembered->parity))
    return false;
  lists->bauds = OneOrAll(wanted.baud, remembered->baud);
  lists->dataBits = OneOrAll(wanted.dataBits, remembered->dataBits);
  lists->stopBits = OneOrAll(wanted.stopBits, remembered->stopBits);
  lists->parities = OneOrAll(wanted.parity, remembered->parity);
  return true;
}

// Runs the scan; every device found, in table order. Each port tries the settings it last
// answered at first (rememberedOnly: nothing else, and ports without any are left out).
// firstOnly ends the scan as soon as the first one is settled. onFound (if given) hears of each
// device as soon as the scan has found it, while the other ports are still searched.
std::vector<Found> Scan(const std::vector<int>& ports, const ScanWanted& wanted, bool showProgress,
                        bool firstOnly, bool rememberedOnly = false,
                        const std::function<void(const Found&)>& onFound = {}) {
  discovery::BlockingScanOwner owner;
  discovery::ScanTable table;
  auto memory = std::make_shared<discovery::PortMemory>();
  table.SetPortMemory(memory);
  table.SetScanOwner(&owner);
  for (int port : ports) {
    discovery::ScanLists lists;
    if (!rememberedOnly) {
      table.AddScanJob(port, wanted.baud, wanted.dataBits, wanted.stopBits, wanted.parity);
    } else if (RememberedFits(*memory, port, wanted, &lists)) {
      table.AddScanJob(port, lists);
    }
  }
  std::vector<Found> found;
  if (table.JobCount() == 0 || !table.StartScan()) return found;
  std::vector<bool> reported(static_cast<size_t>(table.JobCount()), false);
  auto reportNew = [&] {
    // A worker publishes its found settings before it raises found.
    for (int i = 0; onFound && i < table.JobCount(); ++i) {
      const discovery::ScanJob& job = table.Job(i);
      if (reported[static_cast<size_t>(i)] || !job.found.load()) continue;
      reported[static_cast<size_t>(i)] = true;
      onFound({job.foundSettings, job.triesToFind});
    }
  };
  ProgressLine progress(showProgress);
  owner.RunToEnd(table, [&] {
    progress.Show(table.ScanProgress());
    reportNew();
    return !(firstOnly && FirstDeviceSettled(table));
  });
  reportNew();
  // Every worker has been joined: the job records are final.
  for (int i = 0; i < table.JobCount(); ++i) {
    const discovery::ScanJob& job = table.Job(i);
    if (job.found.load()) found.push_back({job.foundSettings, job.triesToFind});
    if (firstOnly && !found.empty()) break;
  }
  return found;
}

std::string ParityLetter(int parity) {
  return std::string(1, parity >= 0 && parity <= 4 ? cli::kParityLetters[parity] : '?');
}

std::string DeviceJson(const Found& found) {
  const devlink::SerialSettings& s = found.settings;
  return cli::JsonObject()
      .Add("port", s.port)
      .Add("baud", s.baud)
      .Add("data_bits", s.dataBits)
      .Add("parity", ParityLetter(s.parity))
      .Add("stop_bits", s.stopBits)
      .Add("tries", found.tries)
      .Str();
}

int RunScan(cli::CliContext& context) {
  ScanWanted wanted = FromGlobalOptions(context.Options());
  std::string error;
  if (!ParseScanArguments(context.Args(), &wanted, &error)) {
    return context.UsageError(error, kUsage);
  }
  if (context.Options().settings.useDataPipe && !context.Options().settings.useSerial) {
    return context.UsageError("scan searches serial ports; --usb does not apply", kUsage);
  }
  const std::vector<int> ports =
      context.Options().portList.empty() ? PortsToSearch(wanted.port) : context.Options().portList;
  if (ports.empty()) {
    return context.Fail(cli::kExitNoDevice,
                        "no serial port to search (none listed, or all in use by other programs)");
  }
  const bool showProgress = !context.Json() && platform::IsTerminal(stderr);
  const auto found = Scan(ports, wanted, showProgress, false);
  if (found.empty()) {
    return context.Fail(cli::kExitNoDevice, "no device found on " + PortNames(ports));
  }
  std::string text;
  std::string devices;
  for (const Found& f : found) {
    text += (text.empty() ? "" : "\n") + cli::DescribeSettings(f.settings);
    devices += (devices.empty() ? "" : ",") + DeviceJson(f);
  }
  context.PrintResult(text, cli::JsonObject()
                                .Add("ok", true)
                                .Add("searched", PortNames(ports))
                                .AddRaw("devices", "[" + devices + "]"));
  return cli::kExitDone;
}

}  // namespace

namespace cli {

bool ResolveAutoPort(CliContext& context, devlink::SerialSettings* settings) {
  const ScanWanted wanted = FromGlobalOptions(context.Options());
  const std::vector<int> ports = PortsToSearch(kAuto);
  if (ports.empty()) {
    context.Fail(kExitNoDevice, "no serial port to search (none listed, or all in use)");
    return false;
  }
  const bool showProgress = !context.Json() && platform::IsTerminal(stderr);
  // A device found before answers at once at its last settings: one try per port finds it,
  // however long the full search of a port without a device would take.
  auto found = Scan(ports, wanted, false, true, true);
  if (found.empty()) found = Scan(ports, wanted, showProgress, true);
  if (found.empty()) {
    context.Fail(kExitNoDevice, "no device found on " + PortNames(ports));
    return false;
  }
  *settings = found.front().settings;
  return true;
}

bool FindAllDevices(CliContext& context,
                    const std::function<void(const devlink::SerialSettings&)>& found) {
  const ScanWanted wanted = FromGlobalOptions(context.Options());
  const std::vector<int> ports = PortsToSearch(kAuto);
  if (ports.empty()) {
    context.Fail(kExitNoDevice, "no serial port to search (none listed, or all in use)");
    return false;
  }
  // The devices' own lines are the progress here.
  const auto devices =
      Scan(ports, wanted, false, false, false, [&](const Found& f) { found(f.settings); });
  if (devices.empty()) {
    context.Fail(kExitNoDevice, "no device found on " + PortNames(ports));
    return false;
  }
  return true;
}

}  // namespace cli

VELCON_CLI_COMMAND(scan) = {"scan", kUsage, "search serial ports for devices and list them",
                            &RunScan};
