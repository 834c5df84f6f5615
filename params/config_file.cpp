#include "params/config_file.h"

#include <algorithm>
#include <cstring>

#include "params/messages.h"
#include "platform/files.h"

namespace params {
namespace {

// The blocks in the order of the file image.
constexpr int kFileBlocks[] = {188, 187, 185, 184, 186, 190, 179, 176, 180, 177, 178, 182, 183};
// A file much larger than an image is not one; there is no reason to read all of it.
constexpr size_t kReadLimit = 64 * 1024;

// The tag and every slot of the file's blocks (the file size, as a test checks).
size_t ImageBytes() {
  size_t bytes = kConfigFileTagSize;
  for (int id : kFileBlocks) bytes += 4 * static_cast<size_t>(BlockSlotCount(id));
  return bytes;
}

}  // namespace

std::vector<uint8_t> BuildConfigImage(const ParameterStore& store) {
  std::vector<uint8_t> image(ImageBytes());
  std::copy_n(kConfigFileTag, kConfigFileTagSize, image.begin());
  uint8_t* at = image.data() + kConfigFileTagSize;
  for (int id : kFileBlocks) {
    const uint32_t* block = store.Block(id);
    for (int s = 0; s < BlockSlotCount(id); ++s) {
      const uint32_t slot = block[s];  // least significant byte first
      *at++ = static_cast<uint8_t>(slot);
      *at++ = static_cast<uint8_t>(slot >> 8);
      *at++ = static_cast<uint8_t>(slot >> 16);
      *at++ = static_cast<uint8_t>(slot >> 24);
    }
  }
  return image;
}

FileResult ApplyConfigImage(const std::vector<uint8_t>& image, ParameterStore& store) {
  if (image.size() < kConfigFileTagSize ||
      std::memcmp(image.data(), kConfigFileTag, kConfigFileTagSize) != 0)
    return {false, msg::kNotSameVersion};
  if (image.size() == kConfigFileTagSize) return {false, msg::kReadFail};
  // A short file would load zeros over most of the configuration, which a later save would
  // send to the device.
  if (image.size() != kConfigFileSize || image.size() != ImageBytes())
    return {false, msg::kFileWrongSize};
  const uint8_t* at = image.data() + kConfigFileTagSize;
  for (int id : kFileBlocks) {
    uint32_t* block = store.Block(id);
    for (int s = 0; s < BlockSlotCount(id); ++s, at += 4)
      block[s] = at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
  }
  return {true, msg::kFileLoaded};
}

FileResult SaveConfigFile(const std::string& path, const ParameterStore& store) {
  const std::vector<uint8_t> image = BuildConfigImage(store);
  std::string error;
  if (!platform::WriteFileAtomic(path, image.data(), image.size(), &error))
    return {false, std::string(msg::kFileNotWritten) + error};
  return {true, msg::kFileSaved};
}

FileResult LoadConfigFile(const std::string& path, ParameterStore& store) {
  std::vector<uint8_t> image;
  std::string error;
  if (!platform::ReadWholeFile(path, &image, &error, kReadLimit)) {
    if (error.ends_with("file too large")) return {false, msg::kFileWrongSize};
    return {false, std::string(msg::kFileNotRead) + error};
  }
  return ApplyConfigImage(image, store);
}

}  // namespace params
