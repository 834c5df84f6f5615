// velcon-cli: the scriptable front end on the same device session as Velcon.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/terminal.h"

namespace {

constexpr const char* kSynopsis =
    "usage: velcon-cli [--port N|N,N...|auto|all | --usb] [--baud B] [--line 8N1] [--json] "
    "COMMAND ...\n"
    "  --port N    the serial port COM<N> (default 2); auto: scan for the device first\n"
    "  --usb       the USB data pipe instead of a serial port\n"
    "  --baud B    bits per second (default 9600)\n"
    "  --line 8N1  data bits 5..8, parity N/O/E/M/S, stop bits 1 or 2 (default 8N1)\n"
    "  --json      print results as one JSON object per line\n"
    "  --factory-data  saves may write the serial number and manufacture date\n";
// Followed by the commands that run on several devices.
constexpr const char* kManyDevicesHelp =
    "  --port 3,4,7 | all  several devices at once: these ports, or every port where a scan\n"
    "              finds a device (at the settings it found), four at a time; lines start\n"
    "              with COM<N>:, JSON objects carry \"port\"; exit code the worst device's.\n"
    "              For: ";
constexpr const char* kExitCodesHelp =
    "exit codes: 0 done, 1 the device refused or failed, 2 usage error, 3 no link or no device\n"
    "commands:\n";

// Prints the synopsis, then the names of the commands that have a prepare step, joined by ", ",
// then the exit codes, then one line per command with its usage padded to 28 columns.
void PrintHelp(std::FILE* out) {
  int count = 0;
  const cli::CliCommand* const* commands = cli::Commands(&count);
  std::fputs(kSynopsis, out);
  std::string many;
  for (int i = 0; i < count; ++i) {
    // Only commands with a prepare step are listed; main sends just these through
    // RunDeviceCommand, and they alone take a port list or all.
    if (commands[i]->prepare) many += std::string(many.empty() ? "" : ", ") + commands[i]->name;
  }
  std::fprintf(out, "%s%s\n%s", kManyDevicesHelp, many.c_str(), kExitCodesHelp);
  for (int i = 0; i < count; ++i) {
    std::fprintf(out, "  %-28s %s\n", commands[i]->usage, commands[i]->summary);
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8Console();
  std::vector<std::string> args(argv + 1, argv + argc);
  cli::GlobalOptions options;
  std::vector<std::string> rest;
  std::string error;
  // A parse failure prints the error and the help to stderr and exits with the usage code 2.
  if (!cli::ParseGlobalOptions(args, &options, &rest, &error)) {
    std::fprintf(stderr, "velcon-cli: %s\n", error.c_str());
    PrintHelp(stderr);
    return cli::kExitUsage;
  }
  // "help" given as the command name counts like --help; the help then goes to stdout and the exit
  // code is 0.
  if (options.help || (!rest.empty() && rest[0] == "help")) {
    PrintHelp(stdout);
    return cli::kExitDone;
  }
  if (rest.empty()) {
    std::fprintf(stderr, "velcon-cli: no command given\n");
    PrintHelp(stderr);
    return cli::kExitUsage;
  }
  const cli::CliCommand* command = cli::FindCommand(rest[0]);
  if (command == nullptr) {
    std::fprintf(stderr, "velcon-cli: unknown command \"%s\"\n", rest[0].c_str());
    PrintHelp(stderr);
    return cli::kExitUsage;
  }
  // scan searches the ports it is given itself.
  if (options.ManyDevices() && command->prepare == nullptr &&
      std::string(command->name) != "scan") {
    std::fprintf(stderr,
                 "velcon-cli: %s runs on one device; --port takes a list or all only for "
                 "the commands marked * in the help\n",
                 command->name);
    return cli::kExitUsage;
  }
  // The command name is removed so the command sees only its own arguments.
  rest.erase(rest.begin());
  cli::CliContext context(options, std::move(rest));
  // Commands with a prepare step run through RunDeviceCommand, which covers one device or several;
  // the others run directly and return their own exit code.
  if (command->prepare != nullptr) return cli::RunDeviceCommand(context, *command);
  return command->run(context);
}
