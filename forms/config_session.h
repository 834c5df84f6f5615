#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_settings.h"
#include "link/settings_selector.h"
#include "params/product_commands.h"
#include "params/read_sections.h"

namespace forms {

// Read scopes of the session: the whole configuration, or the section of one navigation node.
inline constexpr int kReadAll = params::kGeneralRead;

// The stand-alone commands of the "Products" page.
using ProductCommand = params::ProductCommand;

// Outcome of a save, as the main view shows it.
struct WriteOutcome {
  bool finished = false;  // the write worker has ended
  bool success = false;
  bool closedLink = false;            // the device changed interface and must be reconnected
  std::vector<std::string> messages;  // English texts, translated when shown, in order
  // Why no backup could be kept (then nothing was sent), in the system's words.
  std::string backupError;
  // Settings the device acknowledged but read back otherwise (catalogue names).
  std::vector<std::string> notTaken;
};

// One backup of the connected device's configuration, as the restore list shows it.
struct BackupChoice {
  std::string path;
  std::string time;  // "2026-12-13 05:55:33.123 UTC"
  int differ = -1;   // settings that differ from the device as read, -1 when unreadable
};

// What the window needs from the device session and the parameter model. The window thread
// only starts work and polls it here; every exchange with the device runs on the session's
// worker or, for the short stand-alone commands, inside one bounded transport write.
class IConfigSession {
 public:
  virtual ~IConfigSession() = default;

  // Link.
  virtual bool IsOpen() const = 0;
  // Interactive connect: the selector chooses the settings. 1 when a channel opened.
  virtual int Connect(devlink::ISettingsSelector* selector) = 0;
  // '?' answered by '!'. 1 on success.
  virtual int CheckConnection() = 0;
  virtual void Close() = 0;
  // devlink::LinkKind of the open link (2 when nothing is open).
  virtual int LinkKind() const = 0;
  // The settings in force (for "./sysConf.txt").
  virtual devlink::SerialSettings SettingsInForce() const = 0;

  // Worker: reads and writes.
  virtual bool StartRead(int scope) = 0;
  virtual bool StartWrite() = 0;
  virtual bool WorkerRunning() = 0;
  // Blocks up to ms for the worker to end; true when none is running.
  virtual bool WaitWorker(int ms) = 0;
  virtual float Progress() const = 0;
  virtual bool ReadDone() const = 0;
  virtual WriteOutcome WriteResult() = 0;
  // The read scopes (kReadAll for the general read) whose last read left settings unread: a
  // query went unanswered or its answer was rejected. Empty while everything read is complete.
  virtual std::vector<int> IncompleteSections() const { return {}; }
  // The read scopes of the connected device that were never read (pages not visited yet) and
  // not filled from a configuration file either: their settings are zeros in the model.
  virtual std::vector<int> UnreadSections() const { return {}; }
  // Asks a running worker to stop and waits for it (bounded by the worker's own waits).
  virtual void StopWorker() = 0;

  // "Load Default Code ID": on the worker, the device restores its default code IDs and the
  // code-ID table is read again (then the session leaves code-ID reload mode). False when the
  // worker is busy, nothing is connected, or the session cannot do it.
  virtual bool StartCodeIdReload() { return false; }

  // Parameter model: the current copy of a block, nullptr when the block does not exist.
  virtual uint32_t* Block(int blockId, int* slotCount = nullptr) = 0;

  // The stand-alone commands of the "Products" page: one write each, no answer is read.
  virtual bool SendProductCommand(ProductCommand command) = 0;

  // Swallows, on the worker, what the device sends while it takes a command that has no
  // answer, so that closing the link right after never cuts the command off.
  virtual bool StartSettle() = 0;

  // The configuration file on the PC. The message is the English text to show.
  virtual bool SaveConfigFile(const std::string& path, std::string* message) = 0;
  virtual bool LoadConfigFile(const std::string& path, std::string* message) = 0;

  // The connected device's backups, newest first (a save keeps one before it sends anything).
  virtual std::vector<BackupChoice> DeviceBackups() { return {}; }
  // On the worker: reads the device whole, keeps a backup, sends what differs from the backup
  // at `path` and reads it back; the outcome comes as a save's (WriteResult).
  virtual bool StartRestore(const std::string& /*path*/) { return false; }

  // Factory-data mode (the "-k" switch): identity fields become writable.
  virtual bool FactoryDataMode() const = 0;
};

}  // namespace forms
