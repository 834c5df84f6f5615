// Commands on several devices at once: "--port 3,4,7" and "--port all".
#include "cli/device_runner.h"

#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "cli/auto_port.h"

namespace cli {
namespace {

// One device's work; nothing it throws may end the other devices' runs.
int RunGuarded(const CliContext& context, const devlink::SerialSettings& settings,
               const DeviceWork& work) {
  std::unique_ptr<CliContext> device;
  try {
    device = context.ForDevice(settings);
    return work(*device);
  } catch (const std::exception& e) {
    if (device == nullptr) return kExitDeviceFailed;
    return device->Fail(kExitDeviceFailed, std::string("stopped: ") + e.what());
  }
}

}  // namespace

void DeviceQueue::Add(const devlink::SerialSettings& device) {
  {
    std::lock_guard lock(mutex_);
    devices_.push_back(device);
  }
  changed_.notify_one();
}

void DeviceQueue::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool DeviceQueue::Take(devlink::SerialSettings* device) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return closed_ || !devices_.empty(); });
  if (devices_.empty()) return false;
  *device = devices_.front();
  devices_.pop_front();
  return true;
}

std::vector<int> RunOnDevices(const CliContext& context, DeviceQueue& devices,
                              const DeviceWork& work) {
  std::mutex codesMutex;
  std::vector<int> codes;
  auto worker = [&] {
    devlink::SerialSettings settings;
    while (devices.Take(&settings)) {
      const int code = RunGuarded(context, settings, work);
      std::lock_guard lock(codesMutex);
      codes.push_back(code);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kMaxDevicesAtOnce; ++t) {
    try {
      threads.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // fewer at once: the threads there are take the rest
    }
  }
  if (threads.empty()) worker();
  for (std::thread& thread : threads) thread.join();
  return codes;
}

int WorstOfDevices(const std::vector<int>& codes) {
  bool anyFailed = false;
  bool allWithoutDevice = !codes.empty();
  for (int code : codes) {
    if (code == kExitUsage) return kExitUsage;
    anyFailed |= code != kExitDone;
    allWithoutDevice &= code == kExitNoDevice;
  }
  if (allWithoutDevice) return kExitNoDevice;
  return anyFailed ? kExitDeviceFailed : kExitDone;
}

int RunDeviceCommand(CliContext& context, const CliCommand& command) {
  int code = kExitDone;
  const DeviceWork work = command.prepare(context, &code);
  if (!work) return code;
  if (!context.Options().ManyDevices()) return work(context);

  DeviceQueue devices;
  if (!context.Options().portAll) {
    // The listed ports at the baud and line given, as for one port.
    for (int port : context.Options().portList) {
      devlink::SerialSettings settings = context.Options().settings;
      settings.port = port;
      devices.Add(settings);
    }
    devices.Close();
    return WorstOfDevices(RunOnDevices(context, devices, work));
  }
  // Every device the search finds, at the settings it was found at, worked on as soon as it is
  // found: a device found before is at work within a try, however long the empty ports take.
  std::vector<int> codes;
  std::thread runner;
  try {
    runner = std::thread([&] { codes = RunOnDevices(context, devices, work); });
  } catch (const std::system_error&) {
    // No thread for the devices: they are worked on after the search instead.
  }
  const bool found = FindAllDevices(
      context, [&](const devlink::SerialSettings& settings) { devices.Add(settings); });
  devices.Close();
  if (runner.joinable()) {
    runner.join();
  } else {
    codes = RunOnDevices(context, devices, work);
  }
  return found ? WorstOfDevices(codes) : kExitNoDevice;
}

}  // namespace cli
