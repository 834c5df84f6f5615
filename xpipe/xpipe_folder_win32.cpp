// The private folder on Windows: xpipe in the user's local application data, which the system
// keeps to the user (and administrators).
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "xpipe/xpipe_folder.h"
#include "xpipe/xpipe_op.h"

namespace xpipe {
namespace {

constexpr size_t kTokenFileLimit = 128;

}  // namespace

std::string DefaultPrivateFolder() {
  return platform::UserStateDir("xpipe");
}

std::string PreparePrivateFolder(std::string* folder) {
  *folder = DefaultPrivateFolder();
  if (folder->empty()) return "the data-pipe folder: the user has no local application data";
  return {};
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  return folder + "\\" + name;
}

std::string ReadPrivateFile(const std::string& path, std::string* text) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!platform::ReadWholeFile(path, &bytes, &error, kTokenFileLimit))
    return "cannot read the data-pipe token " + error + " (is the server running as you?): refused";
  text->assign(bytes.begin(), bytes.end());
  const size_t end = text->find_first_of("\r\n");
  if (end != std::string::npos) text->erase(end);
  return {};
}

std::string DefaultTcpAddress() {
  return XPIPE_DEFAULT_WINDOWS_ADDRESS;
}

}  // namespace xpipe
