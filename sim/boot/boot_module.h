#pragma once

#include <memory>
#include <string>

#include "sim/byte_handler.h"

// The firmware boot loaders of the simulated engines, plugged in front of the application device.
namespace sim::boot {

// Takes an option of the boot module ("--engine" and its relatives). Returns true when the name
// belongs to the module; *error is set when its value is bad.
bool ParseOption(const std::string& name, const std::string& value, std::string* error);
// Whether ParseOption(name) takes a value argument.
bool OptionTakesValue(const std::string& name);
// Help lines for the options, for scanner-sim --help.
std::string OptionsHelp();

// Wraps the application device. Without an engine chosen the device is returned unchanged;
// with one, the wrapper answers the upgrade requests and plays the engine's boot loader, and
// hands every other byte to the application device.
std::unique_ptr<ByteHandler> WrapDevice(std::unique_ptr<ByteHandler> app);

}  // namespace sim::boot
