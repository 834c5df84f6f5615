#pragma once

#include <cstdint>

#include "link/wait_result.h"

namespace devlink {

// The USB data pipe through the five calls of libxpipe_op.
class CPipeChannel {
 public:
  // How long the pipe may take to become ready before it counts as absent.
  static constexpr int kWaitLimitMs = 2000;
  // Interval between two looks at the pipe's state while it is getting ready or closing.
  static constexpr int kStatePollMs = 5;

  CPipeChannel() = default;
  virtual ~CPipeChannel();
  CPipeChannel(const CPipeChannel&) = delete;
  CPipeChannel& operator=(const CPipeChannel&) = delete;

  // 1 on success, 0 when there is no pipe or it is not ready within the wait limit.
  virtual int Open();
  // 1 when the handle is gone, 0 when the pipe refused to close within the wait limit (the
  // handle is kept).
  virtual int Close();
  virtual bool IsOpen() const { return open_; }
  // Bytes written; 0 when not open or not ready; a negative result of the library drops the
  // handle and is returned as it came.
  virtual int Write(const uint8_t* buffer, int count);
  // Bytes read, 0 when none or on failure (a failure drops the handle).
  virtual int Read(uint8_t* buffer, int capacity);
  // Blocks until the pipe has input, has gone, or timeoutMs passes.
  virtual WaitResult WaitReadable(int timeoutMs);

 private:
  // True when the state reaches "ready" within the wait limit; drops the handle otherwise.
  bool WaitReady();
  void DropHandle();

  int32_t handle_ = 0;
  bool open_ = false;
};

}  // namespace devlink
