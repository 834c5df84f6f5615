#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A helper program that serves this one (Linux: the Windows build starts no helper) over a two-way
// byte stream on its standard input and output (its standard error is this program's). The helper
// holds no other descriptor of this program's, and it sees the end of its input when this program
// closes the stream or dies, so it never outlives it. Deadlines are MonotonicMs() values.
class HelperProcess {
 public:
  HelperProcess() = default;
  ~HelperProcess() { Stop(); }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // Starts the program; false with the system's error number in *errorCode when it cannot run.
  bool Start(const std::string& program, const std::vector<std::string>& args, int* errorCode);
  bool Started() const { return pid_ > 0; }
  // Hands over all of data; false when the deadline passed first or the helper has gone.
  bool Send(const void* data, size_t size, uint64_t deadlineMs);
  // Takes exactly size bytes; false when the deadline passed first or the helper has gone.
  bool Receive(void* data, size_t size, uint64_t deadlineMs);
  // Closes the stream and ends the helper (killed, should it still run) and reaps it.
  void Stop();

 private:
  pid_t pid_ = -1;
  int stream_ = -1;  // this program's end of the stream
};

}  // namespace platform
