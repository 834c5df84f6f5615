/*
 * Reads and writes the --state file: a header line, the current DeviceState as serialized, and
 * optionally the user-default marker followed by a second serialized DeviceState.
 */
#include "sim/state_file.h"

#include <sys/stat.h>

#include <vector>

#include "platform/files.h"

namespace sim {
namespace {

constexpr const char* kHeader = "# scanner-sim configuration state\n";
constexpr const char* kUserDefaultMark = "[user-default]\n";

}  // namespace

bool LoadStateFile(const std::string& path, StoredState* stored, bool* exists, std::string* error) {
  struct stat st {};
  *exists = ::stat(path.c_str(), &st) == 0;
  if (!*exists) return true;
  std::vector<uint8_t> bytes;
  // The read is capped at 1 MiB.
  if (!platform::ReadWholeFile(path, &bytes, error, 1u << 20)) return false;
  const std::string text(bytes.begin(), bytes.end());
  const auto mark = text.find(kUserDefaultMark);
  StoredState parsed;
  std::string why;
  // When there is no marker, mark is npos and substr(0, npos) parses the whole text as the current
  // state.
  if (!parsed.current.Parse(text.substr(0, mark), &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  if (mark != std::string::npos) {
    DeviceState user;
    if (!user.Parse(text.substr(mark + std::string(kUserDefaultMark).size()), &why)) {
      if (error) *error = path + " (user default): " + why;
      return false;
    }
    parsed.userDefault = user;
  }
  *stored = std::move(parsed);
  return true;
}

bool SaveStateFile(const std::string& path, const StoredState& stored, std::string* error) {
  std::string text = kHeader + stored.current.Serialize();
  if (stored.userDefault) text += kUserDefaultMark + stored.userDefault->Serialize();
  return platform::WriteFileAtomic(path, text, error);
}

}  // namespace sim
