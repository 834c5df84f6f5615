#pragma once

// A private VELCON_COM_DIR (and XPIPE_SOCKET beside it) for one test, with a private
// XDG_STATE_HOME inside, so that what the programs remember (the settings each port answered
// at, backups) stays with the test. The environment is restored when the object goes.

#include <filesystem>
#include <string>

namespace testsupport {

class PrivateComDir {
 public:
  PrivateComDir();
  ~PrivateComDir();
  PrivateComDir(const PrivateComDir&) = delete;
  PrivateComDir& operator=(const PrivateComDir&) = delete;

  const std::filesystem::path& Path() const { return dir_; }
  std::string SocketPath() const { return (dir_ / "xpipe.sock").string(); }
  std::filesystem::path StateDir() const { return dir_ / "state"; }

 private:
  std::filesystem::path dir_;
  bool hadState_ = false;
  std::string previousState_;
};

}  // namespace testsupport
