#pragma once

#include <cstdio>
#include <string>

// The transfer log: every step of an upgrade, one file per upgrade object run.
namespace flasher {

// $XDG_STATE_HOME/Burnwell/UpgradeLog.log (the Windows build writes c:\UpgradeLog.log).
std::string DefaultLogPath();

class TransferLog {
 public:
  TransferLog() = default;
  ~TransferLog() { Close(); }
  TransferLog(const TransferLog&) = delete;
  TransferLog& operator=(const TransferLog&) = delete;

  // Creates (truncates) the file and writes the start line. Without a file the upgrade still
  // runs; writes are then dropped.
  bool Create(const std::string& path);
  // Opens the closed log again for appending (a later run of the same upgrade object) and
  // writes a start line; nothing happens when the log was never created.
  void Resume();
  // Formats into a 256-byte buffer, like the device tools' logs, and appends it.
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes the end line and closes; later writes are dropped.
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }

 private:
  void WriteStamp(const char* format);

  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace flasher
