#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/options.h"
#include "cli/output.h"
#include "link/device_session.h"
#include "params/save_job.h"

namespace params {
class ParameterStore;
}

namespace cli {

// What every command gets: the options, its own arguments, the device session (opened on
// request) and the output helpers that honour --json.
class CliContext {
 public:
  CliContext(GlobalOptions options, std::vector<std::string> args);
  ~CliContext();
  CliContext(const CliContext&) = delete;
  CliContext& operator=(const CliContext&) = delete;

  // The context of one device of several (--port LIST|all): these settings, a session of its
  // own, the same arguments, and output lines prefixed "COM<N>: " (JSON objects carry "port").
  std::unique_ptr<CliContext> ForDevice(const devlink::SerialSettings& settings) const;
  // The device's port when this context is one of several devices; 0 otherwise.
  int DevicePort() const { return devicePort_; }

  // The link as people name it: "COM3", or "USB".
  std::string LinkName() const;

  const GlobalOptions& Options() const { return options_; }
  bool Json() const { return options_.json; }
  // The command's own arguments (the command name excluded).
  const std::vector<std::string>& Args() const { return args_; }
  // Takes a flag such as "--hex" out of the arguments; true when it was there.
  bool TakeFlag(const std::string& flag);
  // Takes "--name VALUE" out of the arguments and sets *given when it was there. False when the
  // option is there without a value.
  bool TakeValue(const std::string& name, std::string* value, bool* given);

  // Opens the link at the options' settings. On failure prints why and returns false; the
  // command then ends with kExitNoDevice.
  bool OpenLink();
  devlink::CDeviceSession& Session() { return *session_; }
  // The connection check ('?' answered by '!') on the open link. A serial port that answers has
  // its settings remembered, so that a later search tries them first.
  bool DeviceAnswers(devlink::IOLog* log);
  // Fills the interface block of a parameter model as a connect does: the kind of the open
  // link as the interface type and, on a serial link, the line in force. The device is never
  // asked for these, so a model filled without them would claim an RS232 link.
  void FillInterfaceBlock(params::ParameterStore& store);
  // The options of a save; one that changes the interface updates an existing "./sysConf.txt".
  params::SaveOptions SaveOptionsFor(bool factoryData) const;
  devlink::CCommandTransport& Transport() { return session_->Transport(); }

  // Results: text goes to standard output for people; with --json the object is printed
  // instead, as one line. Each line is written whole; one of several devices prefixes its lines
  // with "COM<N>: " and puts "port" first in its JSON objects.
  void Print(const std::string& text) const;
  void PrintJson(const JsonObject& json) const { Print(json.Str()); }
  void PrintResult(const std::string& text, const JsonObject& json) const;
  // A note on standard error ("velcon-cli: message"); the result goes on.
  void Warn(const std::string& message) const;
  // Prints message to standard error (and {"ok":false,"error":...} with --json); returns code.
  int Fail(int code, const std::string& message) const;
  // A usage error of the command: its usage line and kExitUsage.
  int UsageError(const std::string& message, const char* usage) const;

 private:
  GlobalOptions options_;
  std::vector<std::string> args_;
  std::unique_ptr<devlink::CDeviceSession> session_;
  int devicePort_ = 0;
};

}  // namespace cli
