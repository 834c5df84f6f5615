#include "cli/context.h"

#include <algorithm>
#include <cstdio>

#include "cli/auto_port.h"
#include "link/discovery/session_connect.h"
#include "link/discovery/sys_conf.h"
#include "params/parameter_store.h"
#include "xpipe/xpipe_op.h"

namespace cli {

CliContext::CliContext(GlobalOptions options, std::vector<std::string> args)
    : options_(std::move(options)),
      args_(std::move(args)),
      session_(std::make_unique<devlink::CDeviceSession>()) {}

CliContext::~CliContext() = default;

bool CliContext::TakeFlag(const std::string& flag) {
  auto it = std::find(args_.begin(), args_.end(), flag);
  if (it == args_.end()) return false;
  args_.erase(it);
  return true;
}

bool CliContext::OpenLink() {
  if (session_->Link().IsOpen()) return true;
  if (options_.portAuto) {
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
  uint32_t* block = store.Block(188);
  if (block == nullptr) return;
  const discovery::InterfaceLinkFields fields = discovery::InterfaceFieldsOf(*session_);
  block[discovery::kSlotLinkKind] = static_cast<uint32_t>(fields.linkKind);
  if (!fields.hasSerialLine) return;
  block[discovery::kSlotBaud] = static_cast<uint32_t>(fields.baud);
  block[discovery::kSlotDataBits] = static_cast<uint32_t>(fields.dataBits);
  block[discovery::kSlotParity] = static_cast<uint32_t>(fields.parity);
  block[discovery::kSlotStopBits] = static_cast<uint32_t>(fields.stopBits);
}

params::SaveOptions CliContext::SaveOptionsFor(bool factoryData) const {
  params::SaveOptions options;
  options.factoryDataMode = factoryData;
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
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void CliContext::PrintResult(const std::string& text, const JsonObject& json) const {
  Print(options_.json ? json.Str() : text);
}

int CliContext::Fail(int code, const std::string& message) const {
  if (options_.json) {
    Print(JsonObject().Add("ok", false).Add("exit", code).Add("error", message).Str());
  }
  std::fprintf(stderr, "velcon-cli: %s\n", message.c_str());
  return code;
}

int CliContext::UsageError(const std::string& message, const char* usage) const {
  return Fail(kExitUsage, message + "\nusage: velcon-cli [options] " + usage);
}

}  // namespace cli
