#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace devlink {

// The append-only hex trace of the bytes exchanged with the device ("./IO.Log"). A log that
// cannot be written never stops a transaction: its operations only report it.
class IOLog {
 public:
  static constexpr const char* kDefaultPath = "./IO.Log";
  enum Direction { kSent = 0, kReceived = 1 };

  explicit IOLog(std::string path = kDefaultPath) : path_(std::move(path)) {}

  // Empties the file. false when it cannot be written.
  bool Reset();
  // Appends "[%Y.%m.%d %H:%M:%S] ", ">> " (sent) or "<< " (received; any other direction: no
  // mark), "%.2x " per byte, CR LF. false when the file cannot be written.
  bool Append(const uint8_t* bytes, size_t count, int direction);
  const std::string& Path() const { return path_; }

  // The line Append writes, for a given local time.
  static std::string FormatLine(std::time_t when, const uint8_t* bytes, size_t count,
                                int direction);

 private:
  std::string path_;
};

}  // namespace devlink
