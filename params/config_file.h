#pragma once

// Configuration files on the PC: the current copies of most blocks as a fixed 1127-byte image
// behind the version tag "1.00.00.001".

#include <cstdint>
#include <string>
#include <vector>

#include "params/parameter_store.h"

namespace params {

constexpr size_t kConfigFileSize = 1127;
constexpr const char* kConfigFileTag = "1.00.00.001";
constexpr size_t kConfigFileTagSize = 11;

struct FileResult {
  bool ok = false;
  std::string message;  // one of params::msg, with the system's reason where there is one
};

std::vector<uint8_t> BuildConfigImage(const ParameterStore& store);
// Copies an image into the current copies. Anything but a complete image with the right tag is
// refused and changes nothing.
FileResult ApplyConfigImage(const std::vector<uint8_t>& image, ParameterStore& store);

// The file is written to a temporary file and renamed into place; a failure leaves an existing
// file as it was.
FileResult SaveConfigFile(const std::string& path, const ParameterStore& store);
FileResult LoadConfigFile(const std::string& path, ParameterStore& store);

}  // namespace params
