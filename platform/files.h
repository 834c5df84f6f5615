#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes a whole file through a temporary file in the same folder and a rename, so the old file
// stays intact when anything fails. On failure *error (if given) holds the system's reason.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size,
                     std::string* error = nullptr);
inline bool WriteFileAtomic(const std::string& path, const std::string& text,
                            std::string* error = nullptr) {
  return WriteFileAtomic(path, text.data(), text.size(), error);
}

// Reads a whole file, at most maxBytes (a longer file fails with "file too large").
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* error = nullptr,
                   size_t maxBytes = 256u * 1024u * 1024u);

}  // namespace platform
