// velcon-cli defaults: the device's stored configurations and its programming-code mode.
#include <string>

#include "cli/command.h"
#include "common/translate.h"
#include "link/answer_frame.h"
#include "link/io_log.h"
#include "params/product_commands.h"

namespace {

constexpr const char* kUsage = "defaults save-user|load-user|factory|code-close|code-open";

// A command-line word and the product command it sends; PrepareDefaults searches kChoices in order
// and takes the first match, so each word must be unique.
struct Choice {
  const char* word;
  params::ProductCommand command;
};
constexpr Choice kChoices[] = {
    {"save-user", params::ProductCommand::SaveUserDefault},
    {"load-user", params::ProductCommand::LoadUserDefault},
    {"factory", params::ProductCommand::LoadFactoryDefault},
    {"code-close", params::ProductCommand::CloseProgrammingCode},
    {"code-open", params::ProductCommand::OpenProgrammingCode},
};

// Opens the link, checks that the device answers, writes the command and then drains. Exit codes:
// kExitNoDevice when the link does not open or nothing answers, kExitDeviceFailed when the write
// fails, kExitDone otherwise.
int SendChoice(cli::CliContext& context, const Choice* choice) {
  if (!context.OpenLink()) return cli::kExitNoDevice;
  devlink::IOLog log;
  if (!context.DeviceAnswers(&log)) return context.Fail(cli::kExitNoDevice, "no device answers");
  if (!params::SendProductCommand(context.Transport(), choice->command))
    return context.Fail(cli::kExitDeviceFailed, "the command could not be written");
  // The command has no answer; what the device says while it takes the command is swallowed
  // before the port closes, so the port is not closed under the bytes on their way.
  devlink::DrainReceiver(context.Transport(), devlink::CLinkLock::kNoToken);

  // A command with a notice prints the translated notice and sets "reconnect" to true. Any other
  // command prints "sent" followed by its command text, and its JSON "message" is empty.
  const char* notice = params::ProductCommandNotice(choice->command);
  const std::string sent = params::ProductCommandText(choice->command);
  const std::string text = notice ? common::Translate(notice) : "sent " + sent;
  context.PrintResult(text, cli::JsonObject()
                                .Add("ok", true)
                                .Add("sent", sent)
                                .Add("reconnect", notice != nullptr)
                                .Add("message", notice ? text : std::string()));
  return cli::kExitDone;
}

// Only checks the action word here. The returned work runs later on the device context and
// captures a pointer into the constant table kChoices, which lasts for the whole program.
cli::DeviceWork PrepareDefaults(cli::CliContext& context, int* exitCode) {
  if (context.Args().size() != 1) {
    *exitCode = context.UsageError("defaults takes one action", kUsage);
    return {};
  }
  for (const Choice& c : kChoices) {
    if (context.Args()[0] == c.word)
      return [choice = &c](cli::CliContext& device) { return SendChoice(device, choice); };
  }
  *exitCode = context.UsageError("unknown action \"" + context.Args()[0] + "\"", kUsage);
  return {};
}

}  // namespace

VELCON_CLI_COMMAND(defaults) = {
    "defaults", kUsage,
    "save or load the user default, load the factory default, close/open programming codes",
    nullptr, &PrepareDefaults};
