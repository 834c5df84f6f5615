// velcon-cli write: load a configuration file and save to the device what differs from it.
#include <string>
#include <vector>

#include "cli/command.h"
#include "common/translate.h"
#include "link/io_log.h"
#include "params/config_file.h"
#include "params/factory_mode.h"
#include "params/session_jobs.h"

namespace {

constexpr const char* kUsage = "write [--factory-data] FILE";

int RunWrite(cli::CliContext& context) {
  const bool factoryData = context.TakeFlag("--factory-data");
  if (context.Args().size() != 1) return context.UsageError("write takes one FILE", kUsage);
  const std::string path = context.Args()[0];
  {
    // A file that would be refused is refused before the device is touched.
    params::ParameterStore scratch;
    const params::FileResult check = params::LoadConfigFile(path, scratch);
    if (!check.ok) return context.UsageError(common::Translate(check.message), kUsage);
  }
  params::SetFactoryDataMode(factoryData);

  if (!context.OpenLink()) return cli::kExitNoDevice;
  devlink::IOLog log;
  if (!context.DeviceAnswers(&log)) return context.Fail(cli::kExitNoDevice, "no device answers");
  params::ParameterStore store;
  context.FillInterfaceBlock(store);
  const params::ReadResult read = params::RunFullRead(context.Session(), store, &log);
  if (!read.done || read.accepted == 0)
    return context.Fail(cli::kExitNoDevice, "the device stopped answering during the read");
  const params::FileResult loaded = params::LoadConfigFile(path, store);
  if (!loaded.ok) return context.Fail(cli::kExitUsage, common::Translate(loaded.message));

  const params::SaveResult saved =
      params::RunSave(context.Session(), store, &log, context.SaveOptionsFor(factoryData));
  std::string text, list = "[";
  for (const std::string& m : saved.messages) {
    text += (text.empty() ? "" : "\n") + common::Translate(m);
    list += (list.size() > 1 ? "," : "") + cli::JsonString(common::Translate(m));
  }
  if (saved.setBatch.size() > 3) text += "\nsent " + saved.setBatch;
  if (saved.interfaceBatch.size() > 3) text += "\nsent " + saved.interfaceBatch;
  context.PrintResult(text, cli::JsonObject()
                                .Add("ok", saved.accepted)
                                .AddRaw("messages", list + "]")
                                .Add("set_batch", saved.setBatch)
                                .Add("interface_batch", saved.interfaceBatch)
                                .Add("reconnect", saved.interfaceChanged));
  return saved.accepted ? cli::kExitDone : cli::kExitDeviceFailed;
}

}  // namespace

VELCON_CLI_COMMAND(write) = {
    "write", kUsage, "load a configuration file and save what differs to the device", &RunWrite};
