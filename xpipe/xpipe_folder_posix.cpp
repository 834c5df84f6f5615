#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "xpipe/xpipe_folder.h"

namespace xpipe {

std::string DefaultPrivateFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = (tmp && tmp[0] == '/') ? tmp : "/tmp";
  return base + "/xpipe-" + std::to_string(::getuid());
}

std::string PreparePrivateFolder(std::string* folder) {
  *folder = DefaultPrivateFolder();
  const std::string& f = *folder;
  if (::mkdir(f.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot create the data-pipe folder " + f + ": " + std::strerror(errno);
  struct stat st {};
  if (::lstat(f.c_str(), &st) != 0)
    return "cannot use the data-pipe folder " + f + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "the data-pipe folder " + f + " is not a folder";
  if (st.st_uid != ::getuid())
    return "the data-pipe folder " + f + " belongs to user " + std::to_string(st.st_uid) +
           ", not to you: refused";
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return "the data-pipe folder " + f + " may be written by other users: refused";
  return {};
}

std::string CheckPrivateFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    return "cannot read the data-pipe token " + path + ": " + std::strerror(errno) +
           " (is the server running as you?): refused";
  if (!S_ISREG(st.st_mode)) return "the data-pipe token " + path + " is not a file: refused";
  if (st.st_uid != ::getuid())
    return "the data-pipe token " + path + " belongs to user " + std::to_string(st.st_uid) +
           ", not to you: refused";
  if (st.st_mode & (S_IRWXG | S_IRWXO))
    return "the data-pipe token " + path + " is open to other users: refused";
  return {};
}

std::string DefaultTcpAddress() {
  return {};
}

}  // namespace xpipe
