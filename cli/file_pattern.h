#pragma once

#include <string>

#include "link/serial_settings.h"

namespace cli {

// File names given for each device (read --out, --profile): "{port}" stands for the device's port
// ("COM3", "USB" for the data pipe) and "{serial}" for its serial number as a safe file name
// part ("unknown-COM3" when the device has none).
std::string DeviceFileName(const std::string& pattern, const devlink::SerialSettings& settings,
                           const std::string& serialNumber);

// True when the pattern gives each device a name of its own (it holds {port} or {serial}).
bool NamesEachDevice(const std::string& pattern);

// The port as file names show it: "COM3", or "USB".
std::string PortName(const devlink::SerialSettings& settings);

}  // namespace cli
