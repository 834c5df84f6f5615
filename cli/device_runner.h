#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "cli/command.h"
#include "link/serial_settings.h"

namespace cli {

// At most this many devices are worked on at once, each with its own link.
inline constexpr int kMaxDevicesAtOnce = 4;

// The devices of a run as they become known: all at once (a list of ports), or one by one while
// a search goes on (--port all). Filled by one thread, taken by the device workers.
class DeviceQueue {
 public:
  void Add(const devlink::SerialSettings& device);
  // No device will be added any more.
  void Close();
  // Blocks until a device is there (true) or the queue is closed and empty (false).
  bool Take(devlink::SerialSettings* device);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<devlink::SerialSettings> devices_;
  bool closed_ = false;
};

// Runs work on each device of the queue until it is closed and empty, kMaxDevicesAtOnce at a
// time, each on its own context (cli/context.h: its own session, its output prefixed "COM<N>: ").
// A device that fails ends with its own report and the others go on. Returns the exit codes of
// the devices, in the order they were taken.
std::vector<int> RunOnDevices(const CliContext& context, DeviceQueue& devices,
                              const DeviceWork& work);

// The exit code of a run on several devices: 0 when every device is done; 2 when one was given
// something it could not use; 3 when none of them could be reached; otherwise 1, for a run in
// which some devices failed, including one that did not answer while others did.
int WorstOfDevices(const std::vector<int>& codes);

}  // namespace cli
