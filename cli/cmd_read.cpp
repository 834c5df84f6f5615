// velcon-cli read: the whole configuration (general read and every page read), printed as
// name = value lines, one flat JSON object with --json, or kept as a configuration file. A read
// that left queries unanswered is not a success: it exits 1 and keeps no file unless --partial
// asks for one, since a file whose unread settings are zeros would overwrite a device's own.
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

#include "cli/command.h"
#include "cli/file_pattern.h"
#include "common/translate.h"
#include "link/io_log.h"
#include "params/catalogue.h"
#include "params/config_file.h"
#include "params/session_jobs.h"
#include "params/value_text.h"

namespace {

constexpr const char* kUsage = "read [--json] [--out FILE [--partial]]";
constexpr const char* kSerialNumberName = "device.serial_number";

// The files the devices of one run have claimed, so that two devices never write one file.
struct ClaimedFiles {
  std::mutex mutex;
  std::set<std::string> names;
  bool Claim(const std::string& name) {
    std::lock_guard lock(mutex);
    return names.insert(name).second;
  }
};

struct ReadRequest {
  std::string outPattern;
  bool partial = false;
  std::shared_ptr<ClaimedFiles> claimed = std::make_shared<ClaimedFiles>();
};

std::string PeopleLine(const params::ParamDef& def, const params::ParameterStore& store) {
  const std::string value = params::FormatValue(def, store);
  if (def.kind != params::Kind::Text) return std::string(def.name) + " = " + value;
  return std::string(def.name) + " = \"" +
         cli::EscapedText(reinterpret_cast<const uint8_t*>(value.data()), value.size()) + "\"";
}

int Read(cli::CliContext& context, const ReadRequest& request) {
  const bool partial = request.partial;
  if (!context.OpenLink()) return cli::kExitNoDevice;
  devlink::IOLog log;
  if (!context.DeviceAnswers(&log)) return context.Fail(cli::kExitNoDevice, "no device answers");

  params::ParameterStore store;
  context.FillInterfaceBlock(store);
  const params::ReadResult read = params::RunFullRead(context.Session(), store, &log);
  if (!read.done || read.accepted == 0)
    return context.Fail(cli::kExitNoDevice, "the device stopped answering during the read");

  std::string outPath;
  if (!request.outPattern.empty()) {
    const params::ParamDef* serial = params::FindParam(kSerialNumberName);
    outPath = cli::DeviceFileName(request.outPattern, context.Options().settings,
                                  serial ? store.GetText(*serial) : std::string());
    if (!request.claimed->Claim(outPath))
      return context.Fail(cli::kExitUsage, outPath +
                                               " is the file of another device too (same serial "
                                               "number?); put {port} in the name");
  }
  const bool complete = read.unanswered.empty();
  std::string missing;
  std::string missingJson;
  for (const std::string& q : read.unanswered) {
    missing += " " + q;
    missingJson += (missingJson.empty() ? "" : ",") + cli::JsonString(q);
  }
  if (!complete) {
    context.Warn("incomplete read, no usable answer to" + missing +
                 (!outPath.empty() && !partial ? " (no file written; --partial keeps one)" : ""));
  }
  const bool keepFile = !outPath.empty() && (complete || partial);
  if (keepFile) {
    const params::FileResult saved = params::SaveConfigFile(outPath, store);
    if (!saved.ok) return context.Fail(cli::kExitDeviceFailed, saved.message);
  }
  if (context.Json()) {
    cli::JsonObject json;
    json.Add("complete", complete);
    json.AddRaw("unanswered", "[" + missingJson + "]");
    for (const params::ParamDef& def : params::Catalogue()) {
      if (def.kind == params::Kind::Text) {
        const std::string text = store.GetText(def);
        json.Add(def.name, text);
      } else {
        json.Add(def.name, static_cast<long long>(store.Get(def)));
      }
    }
    context.PrintJson(json);
  } else {
    for (const params::ParamDef& def : params::Catalogue()) context.Print(PeopleLine(def, store));
    if (keepFile) context.Print(common::Translate("Save Sucessfully!") + " " + outPath);
  }
  return complete ? cli::kExitDone : cli::kExitDeviceFailed;
}

cli::DeviceWork PrepareRead(cli::CliContext& context, int* exitCode) {
  ReadRequest request;
  const std::vector<std::string>& args = context.Args();
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size() && request.outPattern.empty()) {
      request.outPattern = args[++i];
    } else if (args[i] == "--partial" && !request.partial) {
      request.partial = true;
    } else {
      *exitCode = context.UsageError("unexpected argument \"" + args[i] + "\"", kUsage);
      return {};
    }
  }
  if (context.Options().ManyDevices() && !request.outPattern.empty() &&
      !cli::NamesEachDevice(request.outPattern)) {
    *exitCode = context.UsageError(
        "with several devices --out needs {port} or {serial} in the file name", kUsage);
    return {};
  }
  return [request](cli::CliContext& device) { return Read(device, request); };
}

}  // namespace

VELCON_CLI_COMMAND(read) = {
    "read", kUsage,
    "read every setting; --out FILE keeps them as a configuration file ({port}, {serial})", nullptr,
    &PrepareRead};
