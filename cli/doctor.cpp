/*
 * Checks the host for what keeps a scanner from being reached, and turns the findings into a text
 * or JSON report. RunDoctor looks at each listed serial port (node, permission, holder). It then
 * checks whether ModemManager runs without a rule file naming kModemManagerIgnore, whether the
 * data-pipe socket is there and a device answers on it, and whether the barcode decoder runs. Each
 * problem is collected in report.problems, the ports' problems prefixed with their port name.
 * DoctorText and DoctorJson only format a finished report.
 */
#include "cli/doctor.h"

#include <cstdlib>

#include "cli/output.h"
#include "cli/udev_rule.h"
#include "link/device_session.h"
#include "tools/picture_decode.h"
#include "xpipe/xpipe_op.h"

namespace cli {
namespace {

// The texts of the report; a problem always says what to do about it.
constexpr const char* kNoPermission = "add yourself to the group dialout and log in again";
constexpr const char* kMissingNode = "the device node is missing: plug the scanner in again";
// kHeldBy and kHeldAdvice surround the holder's description, as in "held by " + holder + ": close
// that program, or choose another port".
constexpr const char* kHeldBy = "held by ";
constexpr const char* kHeldAdvice = ": close that program, or choose another port";
constexpr const char* kHeldUnseen =
    "in use by a program of another user (ModemManager, or another user's session): close it, "
    "or keep ModemManager off the scanner with the udev rule";
constexpr const char* kModemManager =
    "ModemManager is running and no udev rule keeps it off the scanners: install the rule of "
    "\"velcon-cli doctor --print-udev-rule VID:PID\"";
constexpr const char* kPipeSilent =
    "the data pipe's socket is there but nothing answers on it: restart the program that "
    "serves it";
constexpr const char* kDecoderBroken =
    "the barcode decoder does not run, so pictures cannot be decoded: install the package again "
    "(or point VELCON_DECODER at velcon-decoder)";
constexpr const char* kNothingFound =
    "no serial port and no data pipe found: plug the scanner in (and see dmesg)";

// Folders udev reads its rules from, in its own order of precedence.
const std::vector<std::string> kUdevRuleFolders = {"/etc/udev/rules.d", "/run/udev/rules.d",
                                                   "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};

std::string DataPipeSocket() {
  // The socket path is looked up in order: the library's extended lookup when it has one and it
  // returns a path, then a non-empty XPIPE_SOCKET, then the library's default; with none of them
  // the path is empty.
  if (XPIPE_HAS(xpipe_socket_path_ex)) {
    if (const char* path = xpipe_socket_path_ex()) return path;
  }
  if (const char* path = std::getenv("XPIPE_SOCKET"); path && *path) return path;
  if (XPIPE_HAS(xpipe_default_socket_path)) return xpipe_default_socket_path();
  return {};
}

// True when a device on the data pipe answers the connection check; *refusal says why the
// library would not open it, when it refused for safety.
bool PipeAnswers(std::string* refusal) {
  devlink::SerialSettings settings;
  // A session set to the data pipe instead of a serial port, opened only to try the check and then
  // closed again.
  settings.useSerial = 0;
  settings.useDataPipe = 1;
  devlink::CDeviceSession session;
  if (!session.Open(settings)) {
    *refusal = XpipeRefusal();
    return false;
  }
  // Only a check result of exactly 1 counts as an answer.
  const bool answered = session.CheckConnection(nullptr) == 1;
  session.Close();
  return answered;
}

PortFinding LookAtPort(const platform::PortEntry& port) {
  PortFinding finding;
  finding.port = port;
  finding.node = platform::DescribeSerialNode(port.devicePath);
  // A missing node is then the only problem: permission and holder are not looked at.
  if (!finding.node.exists) {
    finding.problems.push_back(kMissingNode);
    return finding;
  }
  if (!finding.node.mayOpen) {
    finding.problems.push_back("you may not open " + finding.node.node + " (" +
                               finding.node.openError + "): " + kNoPermission);
  }
  finding.holder = platform::FindPortHolder(port.devicePath);
  // PortBusy is asked only when the node may be opened; a known holder makes the port busy without
  // it.
  finding.busy =
      finding.holder.has_value() || (finding.node.mayOpen && platform::PortBusy(port.devicePath));
  // A named holder gets advice naming that program; busy with no holder found gets the text about
  // another user's program instead.
  if (finding.holder) {
    finding.problems.push_back(kHeldBy + platform::DescribePortHolder(*finding.holder) +
                               kHeldAdvice);
  } else if (finding.busy) {
    finding.problems.push_back(kHeldUnseen);
  }
  return finding;
}

std::string JsonStringArray(const std::vector<std::string>& items) {
  std::string json = "[";
  // Example: {"a","b"} gives ["a","b"], each item escaped by JsonString; an empty list gives [].
  for (size_t i = 0; i < items.size(); ++i) json += (i ? "," : "") + JsonString(items[i]);
  return json + "]";
}

std::string PortJson(const PortFinding& finding) {
  const platform::SerialNodeInfo& node = finding.node;
  JsonObject json;
  json.Add("com", finding.port.number)
      .Add("name", finding.port.name)
      .Add("path", finding.port.devicePath)
      .Add("node", node.node)
      .Add("exists", node.exists)
      .Add("by_id", node.byId)
      .Add("usb_vendor", node.usbVendor)
      .Add("usb_product", node.usbProduct)
      .Add("driver", node.driver)
      .Add("group", node.group)
      .Add("may_open", node.mayOpen)
      .Add("open_error", node.openError)
      .Add("busy", finding.busy);
  if (finding.holder) {
    json.AddRaw(
        "holder",
        JsonObject().Add("pid", finding.holder->pid).Add("name", finding.holder->name).Str());
  } else {
    // No holder is written as JSON null, so the key is always present.
    json.AddRaw("holder", "null");
  }
  json.AddRaw("problems", JsonStringArray(finding.problems));
  return json.Str();
}

}  // namespace

DoctorReport RunDoctor() {
  DoctorReport report;
  for (const platform::PortEntry& port : platform::ListSerialPorts()) {
    report.ports.push_back(LookAtPort(port));
    // Example: a port named COM3 held by another program adds "COM3: held by ..." to the report's
    // list, besides the port's own list.
    for (const std::string& problem : report.ports.back().problems) {
      report.problems.push_back(port.name + ": " + problem);
    }
  }

  report.modemManagerRunning = platform::ProcessRunning("ModemManager");
  // A ModemManager problem is raised only when it runs and no file in kUdevRuleFolders contains
  // kModemManagerIgnore.
  report.modemManagerRules = platform::FilesContaining(kUdevRuleFolders, kModemManagerIgnore);
  if (report.modemManagerRunning && report.modemManagerRules.empty()) {
    report.problems.push_back(kModemManager);
  }

  report.pipeSocket = DataPipeSocket();
  report.pipePresent = platform::IsLocalSocket(report.pipeSocket);
  std::string refusal;
  // The short-circuit skips the open when there is no socket, so refusal stays empty then.
  report.pipeAnswering = report.pipePresent && PipeAnswers(&refusal);
  // A refusal is reported in place of the silent-pipe text, never both.
  if (!refusal.empty()) {
    report.problems.push_back("the data pipe was not opened: " + refusal);
  } else if (report.pipePresent && !report.pipeAnswering) {
    report.problems.push_back(kPipeSilent);
  }

  // A blank picture: the helper starts, reads it and answers that it holds no code.
  report.decoderProgram = tools::DecoderProgram();
  if (!report.decoderProgram.empty()) {
    // The picture is 64 by 64 pixels, all 255; failed starts true, so a decode that never clears
    // it counts as broken.
    const std::vector<uint8_t> blank(64 * 64, 255);
    bool failed = true;
    tools::DecodePixels(blank.data(), 64, 64, &failed);
    report.decoderWorks = !failed;
    if (failed) report.problems.push_back(kDecoderBroken);
  }

  // Nothing found is reported only when there are no serial ports and no answering pipe, so a
  // silent pipe alone still counts as nothing found.
  if (report.ports.empty() && !report.pipeAnswering) report.problems.push_back(kNothingFound);
  return report;
}

std::string DoctorText(const DoctorReport& report) {
  std::string text = "Serial ports:\n";
  if (report.ports.empty()) text += "  none\n";
  for (const PortFinding& finding : report.ports) {
    const platform::SerialNodeInfo& node = finding.node;
    text += "  " + finding.port.name + "  " + node.node;
    // The path is shown too when it differs from the node the description resolved.
    if (finding.port.devicePath != node.node) text += "  (as " + finding.port.devicePath + ")";
    text += "\n";
    if (!node.byId.empty()) text += "        stable name: " + node.byId + "\n";
    if (!node.usbVendor.empty()) {
      text += "        USB " + node.usbVendor + ":" + node.usbProduct;
      if (!node.driver.empty()) text += ", driver " + node.driver;
      text += "\n";
    } else if (!node.driver.empty()) {
      text += "        driver " + node.driver + "\n";
    }
    if (finding.problems.empty()) {
      // The ok line appears only for a port without problems; otherwise each problem is listed
      // under it.
      text += "        ok: you may open it and no other program holds it\n";
    }
    for (const std::string& problem : finding.problems) text += "        " + problem + "\n";
  }

  text += "ModemManager: ";
  text += report.modemManagerRunning ? "running" : "not running";
  if (!report.modemManagerRules.empty()) {
    // Only the first rule file is named in the text; the JSON lists them all.
    text += "; kept off devices by " + report.modemManagerRules.front();
  } else if (report.modemManagerRunning) {
    text += "; it may open a scanner's port when it is plugged in";
  }
  text += "\n";

  text += "Data pipe: " + report.pipeSocket + ": ";
  if (!report.pipePresent) {
    text += "no socket (no USB data-pipe device)\n";
  } else {
    text += report.pipeAnswering ? "a device answers\n" : "present, nothing answers\n";
  }

  text += "Barcode decoder: ";
  if (report.decoderProgram.empty()) {
    text += "none in this build\n";
  } else {
    text += report.decoderProgram + (report.decoderWorks ? ": works\n" : ": does not run\n");
  }

  if (!report.NeedsAttention()) {
    text += "Nothing needs attention.\n";
  } else {
    text += "Needs attention:\n";
    for (const std::string& problem : report.problems) text += "  - " + problem + "\n";
  }
  return text;
}

std::string DoctorJson(const DoctorReport& report) {
  std::string ports = "[";
  for (size_t i = 0; i < report.ports.size(); ++i) {
    ports += (i ? "," : "") + PortJson(report.ports[i]);
  }
  ports += "]";
  // ok is the opposite of NeedsAttention, and the nested objects are built as strings and added
  // raw.
  return JsonObject()
      .Add("ok", !report.NeedsAttention())
      .AddRaw("ports", ports)
      .AddRaw("modem_manager",
              JsonObject()
                  .Add("running", report.modemManagerRunning)
                  .AddRaw("ignore_rules", JsonStringArray(report.modemManagerRules))
                  .Str())
      .AddRaw("data_pipe", JsonObject()
                               .Add("socket", report.pipeSocket)
                               .Add("present", report.pipePresent)
                               .Add("answering", report.pipeAnswering)
                               .Str())
      .AddRaw("decoder", JsonObject()
                             .Add("program", report.decoderProgram)
                             .Add("works", report.decoderWorks)
                             .Str())
      .AddRaw("problems", JsonStringArray(report.problems))
      .Str();
}

}  // namespace cli
