// Commands on several devices at once: "--port 3,4,7" and "--port all".
#include "cli/device_runner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "cli/auto_port.h"

namespace cli {
namespace {

// The devices of --port LIST (at the baud and line given, as for one port) or --port all (at
// the settings the search found each one at).
bool DeviceTargets(CliContext& context, std::vector<devlink::SerialSettings>* devices) {
  if (context.Options().portAll) return FindAllDevices(context, devices);
  devices->clear();
  for (int port : context.Options().portList) {
    devlink::SerialSettings settings = context.Options().settings;
    settings.port = port;
    devices->push_back(settings);
  }
  return true;
}

// One device's work; nothing it throws may end the other devices' runs.
int RunGuarded(const DeviceWork& work, CliContext& device) {
  try {
    return work(device);
  } catch (const std::exception& e) {
    return device.Fail(kExitDeviceFailed, std::string("stopped: ") + e.what());
  }
}

}  // namespace

int RunOnDevices(const CliContext& context, const std::vector<devlink::SerialSettings>& devices,
                 const DeviceWork& work) {
  std::vector<int> codes(devices.size(), kExitDone);
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next.fetch_add(1); i < devices.size(); i = next.fetch_add(1)) {
      std::unique_ptr<CliContext> device;
      try {
        device = context.ForDevice(devices[i]);
      } catch (const std::bad_alloc&) {
        codes[i] = kExitDeviceFailed;
        continue;
      }
      codes[i] = RunGuarded(work, *device);
    }
  };
  const size_t threadCount = std::min<size_t>(devices.size(), kMaxDevicesAtOnce);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < threadCount; ++t) {
    try {
      threads.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // fewer at once; the threads there are (or this one) take the rest
    }
  }
  if (threads.empty()) worker();
  for (std::thread& thread : threads) thread.join();
  return WorstOfDevices(codes);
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
  std::vector<devlink::SerialSettings> devices;
  if (!DeviceTargets(context, &devices)) return kExitNoDevice;
  return RunOnDevices(context, devices, work);
}

}  // namespace cli
