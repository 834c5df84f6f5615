#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sim {

// The --record file: one line per complete message the device received, appended and flushed at
// once so that a test can read it while the simulator runs. Printable texts are written as they
// are; anything else as upper-case hex byte pairs separated by spaces. A note in brackets after
// the message says when the device refused it: " [bad checksum]", " [nak]", " [ignored]".
class RecordLog {
 public:
  ~RecordLog();
  bool Open(const std::string& path, std::string* error);
  void Write(const std::vector<uint8_t>& raw, const std::string& note = "");
  static std::string Format(const std::vector<uint8_t>& raw);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace sim
