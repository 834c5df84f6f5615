// velcon-cli set: read the device, change the named parameters, save what changed.
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/device_config.h"
#include "link/io_log.h"
#include "params/catalogue.h"
#include "params/factory_mode.h"
#include "params/value_text.h"

namespace {

constexpr const char* kUsage = "set [--factory-data] [--no-backup] NAME=VALUE...";

// def points at the catalogue entry FindParam returned, and value is the text after the first '='.
struct Assignment {
  const params::ParamDef* def;
  std::string value;
};

// Checks every assignment before anything is sent; *error names the first bad one.
bool ParseAssignments(const std::vector<std::string>& args, bool factoryData,
                      std::vector<Assignment>* out, std::string* error) {
  params::ParameterStore scratch;
  for (const std::string& arg : args) {
    const auto eq = arg.find('=');
    // The split is at the first '=', so values may contain '=': "a=b=c" gives the name "a" and the
    // value "b=c", while "=5" has an empty name and is refused.
    if (eq == std::string::npos || eq == 0) {
      *error = "\"" + arg + "\" is not NAME=VALUE";
      return false;
    }
    const std::string name = arg.substr(0, eq);
    const params::ParamDef* def = params::FindParam(name);
    if (def == nullptr) {
      *error = "unknown parameter \"" + name + "\" (velcon-cli params lists them)";
      return false;
    }
    if (def->rule == params::Rule::None) {
      *error = name + " has no setting code on the device";
      return false;
    }
    // FramedSet parameters need --factory-data, except the one whose code is "ESN=".
    if (def->rule == params::Rule::FramedSet && !factoryData &&
        def->code != std::string_view("ESN=")) {
      *error = name + " can be written only with --factory-data";
      return false;
    }
    // The value is tried on a scratch store only to check its text, so a bad value is reported
    // before any device is read.
    if (!params::SetValueFromText(scratch, *def, arg.substr(eq + 1), error)) return false;
    out->push_back({def, arg.substr(eq + 1)});
  }
  return true;
}

int Set(cli::CliContext& context, const std::vector<Assignment>& assignments, bool factoryData,
        bool noBackup) {
  devlink::IOLog log;
  params::ParameterStore store;
  int exitCode = cli::kExitDone;
  if (!cli::ReadWholeDevice(context, store, log, &exitCode, noBackup)) return exitCode;
  std::string error;
  // Each value was already checked in ParseAssignments, so errors are not looked at here.
  for (const Assignment& a : assignments) params::SetValueFromText(store, *a.def, a.value, &error);
  std::string backup;
  // A backup is made only when some value changed; with nothing changed, SaveAndReport gets an
  // empty backup path.
  if (store.AnyChanged() && !cli::BackupBeforeSave(context, store, noBackup, &backup, &exitCode))
    return exitCode;

  return cli::SaveAndReport(context, store, log, factoryData, backup);
}

cli::DeviceWork PrepareSet(cli::CliContext& context, int* exitCode) {
  const bool factoryData = context.TakeFlag("--factory-data");
  const bool noBackup = context.TakeFlag("--no-backup");
  std::vector<Assignment> assignments;
  std::string error;
  if (context.Args().empty()) {
    *exitCode = context.UsageError("nothing to set", kUsage);
    return {};
  }
  if (!ParseAssignments(context.Args(), factoryData, &assignments, &error)) {
    *exitCode = context.UsageError(error, kUsage);
    return {};
  }
  // Factory-data mode is set once in the prepare step, before any device's work runs.
  params::SetFactoryDataMode(factoryData);
  return [assignments, factoryData, noBackup](cli::CliContext& device) {
    return Set(device, assignments, factoryData, noBackup);
  };
}

}  // namespace

VELCON_CLI_COMMAND(set) = {"set", kUsage,
                           "read the device, change the named settings and save what changed",
                           nullptr, &PrepareSet};
