/*
 * Implements the per-command context: taking arguments, opening the link, checking the device,
 * save options and all output. Print, Warn and Fail format their text with ForOneDevice outside
 * the lock, then write it under one process-wide mutex. That way contexts made by ForDevice, for
 * devices working at once, interleave only whole texts. DeviceAnswers, FillInterfaceBlock and
 * Transport all work on the one session that OpenLink opens.
 */
#include "cli/context.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "cli/auto_port.h"
#include "link/discovery/port_memory.h"
#include "link/discovery/session_connect.h"
#include "link/discovery/sys_conf.h"
#include "params/interface_link.h"
#include "params/parameter_store.h"
#include "xpipe/xpipe_op.h"

namespace cli {
namespace {

// Devices running at once write whole lines, never parts of each other's.
std::mutex g_outputMutex;

// text with "COM<N>: " before each of its lines; with json, "port" first in each object
// instead, so that every line stays one JSON object.
std::string ForOneDevice(const std::string& text, int port, bool json) {
  // Port 0 marks the context of a single device, whose text passes through unchanged.
  if (port <= 0) return text;
  const std::string prefix = json ? std::string() : "COM" + std::to_string(port) + ": ";
  const std::string portField = "\"port\":" + std::to_string(port);
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    // Example, port 3 with json: {"ok":true} becomes {"port":3,"ok":true}, {} becomes {"port":3}
    // with no comma, and a line already starting {"port":3, or not starting with {, stays as it
    // is. Without json, "a\nb" becomes "COM3: a\nCOM3: b".
    if (json && line.size() > 1 && line.front() == '{' && line.rfind("{" + portField, 0) != 0) {
      line.insert(1, line.size() > 2 ? portField + "," : portField);
    }
    out += prefix + line;
    if (end == std::string::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace

CliContext::CliContext(GlobalOptions options, std::vector<std::string> args)
    : options_(std::move(options)),
      args_(std::move(args)),
      session_(std::make_unique<devlink::CDeviceSession>()) {}

CliContext::~CliContext() = default;

std::unique_ptr<CliContext> CliContext::ForDevice(const devlink::SerialSettings& settings) const {
  GlobalOptions options = options_;
  options.settings = settings;
  // Clearing the search options makes OpenLink on the new context open exactly these settings
  // instead of searching again.
  options.portAuto = false;
  options.portAll = false;
  options.portList.clear();
  auto device = std::make_unique<CliContext>(std::move(options), args_);
  device->devicePort_ = settings.port;
  return device;
}

std::string CliContext::LinkName() const {
  if (!options_.settings.useSerial) return "USB";
  return "COM" + std::to_string(options_.settings.port);
}

bool CliContext::DeviceAnswers(devlink::IOLog* log) {
  if (!session_->CheckConnection(log)) return false;
  // Only a convenience for the next search: a memory that cannot be written changes nothing.
  if (options_.settings.useSerial) discovery::PortMemory().Remember(options_.settings);
  return true;
}

bool CliContext::TakeFlag(const std::string& flag) {
  auto it = std::find(args_.begin(), args_.end(), flag);
  if (it == args_.end()) return false;
  args_.erase(it);
  return true;
}

bool CliContext::TakeValue(const std::string& name, std::string* value, bool* given) {
  for (size_t i = 0; i < args_.size(); ++i) {
    if (args_[i] != name) continue;
    if (i + 1 >= args_.size()) return false;
    *value = args_[i + 1];
    *given = true;
    // Removes the name and its value together, so a later TakeValue or Args sees neither; an
    // absent option leaves *value and *given untouched and still returns true.
    args_.erase(args_.begin() + static_cast<long>(i), args_.begin() + static_cast<long>(i) + 2);
    return true;
  }
  return true;
}

bool CliContext::OpenLink() {
  if (session_->Link().IsOpen()) return true;
  if (options_.portAuto) {
    // A failed search returns false with no message from this function.
    if (!ResolveAutoPort(*this, &options_.settings)) return false;
    options_.portAuto = false;  // found once; a later open uses it
  }
  if (session_->Open(options_.settings)) return true;
  const auto& s = options_.settings;
  const std::string refusal = s.useSerial ? std::string() : XpipeRefusal();
  std::string why = s.useSerial ? "cannot open COM" + std::to_string(s.port) +
                                      " (missing, or in use by another program)"
                    : refusal.empty() ? "cannot open the USB data pipe (no device, or not ready)"
                                      : "cannot open the USB data pipe: " + refusal;
  Fail(kExitNoDevice, why);
  return false;
}

void CliContext::FillInterfaceBlock(params::ParameterStore& store) {
  params::ApplyInterfaceLink(store, devlink::InterfaceFieldsOf(*session_));
}

params::SaveOptions CliContext::SaveOptionsFor(bool factoryData) const {
  params::SaveOptions options;
  options.factoryDataMode = factoryData;
  // The callback captures nothing from the context and returns nothing, so a failure to update the
  // file can only be printed.
  options.onInterfaceChange = [](const uint32_t* block) {
    // Like the window: the next start tries the settings the device speaks now.
    std::string error;
    if (!discovery::RememberInterfaceChange(block, &error))
      std::fprintf(stderr, "velcon-cli: cannot update %s: %s\n", discovery::kSysConfPath,
                   error.c_str());
  };
  return options;
}

void CliContext::Print(const std::string& text) const {
  // Formatting happens before the lock is taken, so the lock covers only the write; the trailing
  // newline and the flush keep each call's output whole and visible at once.
  const std::string lines = ForOneDevice(text, devicePort_, options_.json);
  std::lock_guard lock(g_outputMutex);
  std::fputs(lines.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void CliContext::PrintResult(const std::string& text, const JsonObject& json) const {
  Print(options_.json ? json.Str() : text);
}

void CliContext::Warn(const std::string& message) const {
  // Lines on standard error always get the "COM<N>: " prefix, even with --json, since they are
  // never JSON.
  const std::string lines = ForOneDevice("velcon-cli: " + message, devicePort_, false);
  std::lock_guard lock(g_outputMutex);
  std::fprintf(stderr, "%s\n", lines.c_str());
}

int CliContext::Fail(int code, const std::string& message) const {
  if (options_.json) {
    // With --json a failure goes both ways: an object on standard output for scripts, and the
    // plain message on standard error.
    Print(JsonObject().Add("ok", false).Add("exit", code).Add("error", message).Str());
  }
  Warn(message);
  return code;
}

int CliContext::UsageError(const std::string& message, const char* usage) const {
  // Example: message "missing TEXT" with usage "send TEXT" gives two lines on standard error,
  // "velcon-cli: missing TEXT" and "usage: velcon-cli [options] send TEXT", each prefixed when the
  // context is one of several devices.
  return Fail(kExitUsage, message + "\nusage: velcon-cli [options] " + usage);
}

}  // namespace cli
