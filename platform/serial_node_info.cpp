/*
 * Reads each file lying directly in the given folders whole into memory and returns the paths
 * whose text contains the needle, folder by folder, sorted by path within a folder.
 */
#include "platform/serial_node_info.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {
namespace fs = std::filesystem;

std::vector<std::string> FilesContaining(const std::vector<std::string>& folders,
                                         const std::string& needle) {
  std::vector<std::string> found;
  for (const std::string& folder : folders) {
    std::error_code ec;
    std::vector<fs::path> files;
    // With the error code, a missing or unreadable folder gives no entries instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (entry.is_regular_file(ec)) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find(needle) != std::string::npos) found.push_back(file.string());
    }
  }
  return found;
}

}  // namespace platform
