#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A started child process. Start fails with the system's error number in *errorCode (errno on
// Linux, GetLastError() on Windows).
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::string& program, const std::vector<std::string>& args, int* errorCode);
  // Waits up to timeoutMs (negative: no limit) for the child to end; true when it has ended.
  bool Wait(int timeoutMs);
  bool Running() const { return pid_ > 0 && !ended_; }
  int ExitCode() const { return exitCode_; }
  void Kill();

 private:
  int pid_ = -1;
  std::intptr_t handle_ = 0;  // the process as the system's calls name it (pid, or a HANDLE)
  bool ended_ = false;
  int exitCode_ = -1;
};

}  // namespace platform
