#pragma once

// A configuration named by a file: the 1127-byte configuration file or a profile, told apart by
// their content (the file begins with its version tag; a profile is text).

#include <cstdint>
#include <string>
#include <vector>

#include "params/parameter_store.h"
#include "params/profile.h"

namespace params {

struct ConfigSource {
  bool isImage = false;
  std::vector<uint8_t> image;         // the configuration file
  std::vector<ProfileEntry> entries;  // the profile
};

struct SourceResult {
  bool ok = false;
  int line = 0;         // the profile line at fault, 0 when none
  std::string message;  // a params::msg key for a configuration file, else the reason
};

// Reads and checks the whole file; nothing about a device is needed.
SourceResult ReadConfigSource(const std::string& path, ConfigSource* source);

// Puts what the source names into the current copies: a configuration file's settings that a
// profile could carry, or the profile's own settings. Everything else stays as it is, so that
// only settings that can be compared and verified go to the device.
void ApplyConfigSource(const ConfigSource& source, ParameterStore& store);

}  // namespace params
