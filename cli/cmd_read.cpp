// velcon-cli read: the whole configuration (general read and every page read), printed as
// name = value lines, one flat JSON object with --json, or kept as a configuration file or a
// profile. A read
// that left queries unanswered is not a success: it exits 1 and keeps no file unless --partial
// asks for one, since a file whose unread settings are zeros would overwrite a device's own.
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

#include "cli/command.h"
#include "cli/device_config.h"
#include "cli/file_pattern.h"
#include "common/translate.h"
#include "link/io_log.h"
#include "params/catalogue.h"
#include "params/config_file.h"
#include "params/profile.h"
#include "params/value_text.h"
#include "platform/files.h"

namespace {

constexpr const char* kUsage = "read [--json] [--out FILE] [--profile FILE] [--partial]";
constexpr const char* kSerialNumberName = "device.serial_number";

// The files the devices of one run have claimed, so that two devices never write one file.
struct ClaimedFiles {
  std::mutex mutex;
  std::set<std::string> names;
  // insert's second is false when the name is already in the set, so only the first device to ask
  // for a path gets true; the mutex keeps claims from several devices' work from racing on the
  // set.
  bool Claim(const std::string& name) {
    std::lock_guard lock(mutex);
    return names.insert(name).second;
  }
};

struct ReadRequest {
  std::string outPattern;
  std::string profilePattern;
  bool partial = false;
  // The shared_ptr is copied into each device's lambda by PrepareRead, so every device of one run
  // checks against the same claim set.
  std::shared_ptr<ClaimedFiles> claimed = std::make_shared<ClaimedFiles>();
};

int Read(cli::CliContext& context, const ReadRequest& request) {
  const bool partial = request.partial;
  devlink::IOLog log;
  params::ParameterStore store;
  params::ReadResult read;
  int exitCode = cli::kExitDone;
  // allowIncomplete=true lets the read go on when queries go unanswered; those end up in
  // read.unanswered and decide the file handling and exit code below.
  if (!cli::ReadWholeDevice(context, store, log, &exitCode, /*allowIncomplete=*/true, &read))
    return exitCode;

  const params::ParamDef* serial = params::FindParam(kSerialNumberName);
  // Without the serial parameter in the catalogue, an empty string is handed to DeviceFileName for
  // the {serial} part.
  const std::string serialText = serial ? store.GetText(*serial) : std::string();
  std::string outPath, profilePath;
  // One loop handles both patterns: an empty pattern is skipped, and any other is expanded for
  // this device and claimed; for example, two devices with the same serial and the pattern
  // "cfg_{serial}.txt" expand to one path, so the second device fails with kExitUsage.
  for (auto [pattern, path] : {std::pair{&request.outPattern, &outPath},
                               std::pair{&request.profilePattern, &profilePath}}) {
    if (pattern->empty()) continue;
    *path = cli::DeviceFileName(*pattern, context.Options().settings, serialText);
    if (!request.claimed->Claim(*path))
      return context.Fail(cli::kExitUsage, *path +
                                               " is the file of another device too (same serial "
                                               "number?); put {port} in the name");
  }
  const bool complete = read.unanswered.empty();
  std::string missing;
  std::string missingJson;
  for (const std::string& q : read.unanswered) {
    missing += " " + q;
    // missing is a space-separated list for the warning, and missingJson is a comma-separated list
    // of JSON strings for the "unanswered" array.
    missingJson += (missingJson.empty() ? "" : ",") + cli::JsonString(q);
  }
  if (!complete) {
    context.Warn("incomplete read, no usable answer to" + missing +
                 ((!outPath.empty() || !profilePath.empty()) && !partial
                      ? " (no file written; --partial keeps one)"
                      : ""));
  }
  // A file is kept after a complete read, or after an incomplete one when --partial was given;
  // otherwise neither file is written and the device exits with kExitDeviceFailed below.
  const bool keepFile = complete || partial;
  if (keepFile && !outPath.empty()) {
    const params::FileResult saved = params::SaveConfigFile(outPath, store);
    if (!saved.ok) return context.Fail(cli::kExitDeviceFailed, saved.message);
  }
  if (keepFile && !profilePath.empty()) {
    std::string error;
    // The profile text is built from the store and written through WriteFileAtomic; on failure,
    // error carries the reason into the message.
    if (!platform::WriteFileAtomic(profilePath, params::BuildProfile(store), &error))
      return context.Fail(cli::kExitDeviceFailed,
                          "the profile " + profilePath + " could not be written: " + error);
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
        // Text parameters go out as strings and every other kind as a long long number, one key
        // per catalogue name.
        json.Add(def.name, static_cast<long long>(store.Get(def)));
      }
    }
    context.PrintJson(json);
  } else {
    for (const params::ParamDef& def : params::Catalogue())
      context.Print(params::ProfileLine(def, store));
    for (const std::string& path : {outPath, profilePath})
      if (keepFile && !path.empty())
        context.Print(common::Translate("Save Sucessfully!") + " " + path);
  }
  // An incomplete read exits with kExitDeviceFailed even when --partial kept a file.
  return complete ? cli::kExitDone : cli::kExitDeviceFailed;
}

cli::DeviceWork PrepareRead(cli::CliContext& context, int* exitCode) {
  ReadRequest request;
  const std::vector<std::string>& args = context.Args();
  for (size_t i = 0; i < args.size(); ++i) {
    // Each option may be given once: a repeated --out, --profile or --partial, or an --out or
    // --profile with no following value, falls into the else branch as an unexpected argument.
    if (args[i] == "--out" && i + 1 < args.size() && request.outPattern.empty()) {
      request.outPattern = args[++i];
    } else if (args[i] == "--profile" && i + 1 < args.size() && request.profilePattern.empty()) {
      request.profilePattern = args[++i];
    } else if (args[i] == "--partial" && !request.partial) {
      request.partial = true;
    } else {
      *exitCode = context.UsageError("unexpected argument \"" + args[i] + "\"", kUsage);
      return {};
    }
  }
  for (const std::string& pattern : {request.outPattern, request.profilePattern}) {
    // With several devices, a pattern without {port} or {serial} would name one file for all of
    // them, so it is refused before any device is read.
    if (context.Options().ManyDevices() && !pattern.empty() && !cli::NamesEachDevice(pattern)) {
      *exitCode = context.UsageError(
          "with several devices --out and --profile need {port} or {serial} in the file name",
          kUsage);
      return {};
    }
  }
  // The request is captured by value, while its claimed pointer keeps one claim set shared by all
  // devices.
  return [request](cli::CliContext& device) { return Read(device, request); };
}

}  // namespace

VELCON_CLI_COMMAND(read) = {
    "read", kUsage,
    "read every setting; --out FILE keeps a configuration file, --profile FILE a readable profile "
    "({port}, {serial})",
    nullptr, &PrepareRead};
