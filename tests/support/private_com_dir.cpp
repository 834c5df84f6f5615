/*
 * Points VELCON_COM_DIR, XPIPE_SOCKET and XDG_STATE_HOME into a fresh per-process folder for the
 * object's life. The destructor unsets the first two, restores XDG_STATE_HOME as it was and
 * deletes the folder.
 */
#include "support/private_com_dir.h"

#include <unistd.h>

#include <cstdlib>

namespace testsupport {

PrivateComDir::PrivateComDir() {
  static int counter = 0;
  dir_ = std::filesystem::temp_directory_path() /
         ("velcon-it-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::filesystem::create_directories(dir_);
  ::setenv("VELCON_COM_DIR", dir_.c_str(), 1);
  ::setenv("XPIPE_SOCKET", SocketPath().c_str(), 1);
  const char* state = std::getenv("XDG_STATE_HOME");
  // Whether XDG_STATE_HOME existed, even empty, decides between restoring it and unsetting it.
  hadState_ = state != nullptr;
  if (hadState_) previousState_ = state;
  ::setenv("XDG_STATE_HOME", StateDir().c_str(), 1);
}

PrivateComDir::~PrivateComDir() {
  ::unsetenv("VELCON_COM_DIR");
  ::unsetenv("XPIPE_SOCKET");
  if (hadState_) {
    ::setenv("XDG_STATE_HOME", previousState_.c_str(), 1);
  } else {
    ::unsetenv("XDG_STATE_HOME");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace testsupport
