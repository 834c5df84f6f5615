// velcon-cli read: the whole configuration (general read and every page read), printed as
// name = value lines, one flat JSON object with --json, or kept as a configuration file. A read
// that left queries unanswered is not a success: it exits 1 and keeps no file unless --partial
// asks for one, since a file whose unread settings are zeros would overwrite a device's own.
#include <cstdio>

#include "cli/command.h"
#include "common/translate.h"
#include "link/io_log.h"
#include "params/catalogue.h"
#include "params/config_file.h"
#include "params/session_jobs.h"
#include "params/value_text.h"

namespace {

constexpr const char* kUsage = "read [--json] [--out FILE [--partial]]";

std::string PeopleLine(const params::ParamDef& def, const params::ParameterStore& store) {
  const std::string value = params::FormatValue(def, store);
  if (def.kind != params::Kind::Text) return std::string(def.name) + " = " + value;
  return std::string(def.name) + " = \"" +
         cli::EscapedText(reinterpret_cast<const uint8_t*>(value.data()), value.size()) + "\"";
}

int RunRead(cli::CliContext& context) {
  std::string outPath;
  bool partial = false;
  std::vector<std::string> args = context.Args();
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size() && outPath.empty()) {
      outPath = args[++i];
    } else if (args[i] == "--partial" && !partial) {
      partial = true;
    } else {
      return context.UsageError("unexpected argument \"" + args[i] + "\"", kUsage);
    }
  }
  if (!context.OpenLink()) return cli::kExitNoDevice;
  devlink::IOLog log;
  if (!context.Session().CheckConnection(&log))
    return context.Fail(cli::kExitNoDevice, "no device answers");

  params::ParameterStore store;
  context.FillInterfaceBlock(store);
  const params::ReadResult read = params::RunFullRead(context.Session(), store, &log);
  if (!read.done || read.accepted == 0)
    return context.Fail(cli::kExitNoDevice, "the device stopped answering during the read");

  const bool complete = read.unanswered.empty();
  std::string missing;
  std::string missingJson;
  for (const std::string& q : read.unanswered) {
    missing += " " + q;
    missingJson += (missingJson.empty() ? "" : ",") + cli::JsonString(q);
  }
  if (!complete) {
    std::fprintf(stderr, "velcon-cli: incomplete read, no usable answer to%s%s\n", missing.c_str(),
                 !outPath.empty() && !partial ? " (no file written; --partial keeps one)" : "");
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
    context.Print(json.Str());
  } else {
    for (const params::ParamDef& def : params::Catalogue()) context.Print(PeopleLine(def, store));
    if (keepFile) context.Print(common::Translate("Save Sucessfully!") + " " + outPath);
  }
  return complete ? cli::kExitDone : cli::kExitDeviceFailed;
}

}  // namespace

VELCON_CLI_COMMAND(read) = {
    "read", kUsage, "read every setting; --out FILE keeps them as a configuration file", &RunRead};
