#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "flasher/firmware_kit.h"
#include "flasher/kit_ugd.h"
#include "flasher/verify.h"

// One flash of a firmware file: every part, in order, with the protocol the engine family asks
// for. The window's worker and burnwell-cli both run it; the window only watches it.
namespace flasher {

struct FlashRequest {
  int port = 0;               // 0 = data pipe
  int baud = 115200;          // the device's baud rate, for the upgrade-mode request
  int workingBaud = 115200;   // loader and packet upgrades switch to it
  bool bulkToSerial = false;  // the serial port is a USB bridge
  std::string engine;         // engine name of the selected product
  std::string firmwarePath;
  bool kernel = false;            // a plain image is a kernel (else an application)
  bool deviceIdentified = false;  // the device runs its application: ask for upgrade mode first
  std::string logPath = DefaultLogPath();
  std::string unpackDir = DefaultUnpackDir();
  std::string product;     // the product chosen, for the upgrade record
  std::string recordPath;  // the upgrade record for this port; empty: none is kept
  int verifySeconds = 0;   // after the last part, wait this long for the application; 0: no check
};

struct FlashPart {
  std::string path;  // unpacked part or the plain image itself
  std::string type;  // "kern", "boot", "appl", "flah:N\r\n"
};

// Outcome of checking a firmware file before flashing.
enum class FirmwareCheck {
  Ok,
  Warning,        // a plain image whose first word matches more than once: allowed
  Unreadable,     // the file cannot be read
  CrcMismatch,    // a damaged kit: never flashed
  UnpackFailed,   // the kit's parts could not be written out
  EngineMismatch  // the kit or image is for another engine
};

// A firmware file read and checked once, before any engine is known: for a kit its trailer
// and its parts, unpacked into unpackDir (a plain image is its own one part).
struct LoadedFirmware {
  std::string path;
  std::string unpackDir;
  bool isKit = false;
  KitTrailer trailer;
  std::vector<FlashPart> kitParts;
};

// Reads, checks and (for a kit) unpacks the file: Ok, Unreadable, CrcMismatch or UnpackFailed.
FirmwareCheck LoadFirmware(const std::string& path, const std::string& unpackDir,
                           LoadedFirmware* firmware);
// Removes what LoadFirmware unpacked.
void RemoveUnpackedParts(const LoadedFirmware& firmware);

class FlashJob {
 public:
  // Checks and (for a kit) unpacks the firmware file and builds the part list.
  FirmwareCheck Prepare(const FlashRequest& request);
  // The same for a file loaded already (from request.firmwarePath into request.unpackDir): only
  // the engine is checked, so the result is Ok, Warning or EngineMismatch.
  FirmwareCheck Prepare(const FlashRequest& request, const LoadedFirmware& firmware);
  const std::vector<FlashPart>& Parts() const { return parts_; }
  bool IsKit() const { return firmware_.isKit; }
  const KitTrailer& Trailer() const { return firmware_.trailer; }

  // Flashes every part; the last result (0 success, negative failure). Runs on the worker.
  int Run();
  // STOP: asks the running upgrade to end (any thread).
  void Stop();

  // Progress, read from any thread.
  int State() const;
  int BytesSent() const;
  int DataLength() const;
  int CurrentPart() const { return currentPart_.load(); }
  // How many parts the device took in full (the upgrade of each ended in success).
  int PartsWritten() const { return partsWritten_.load(); }
  int LastResult() const { return lastResult_.load(); }
  const std::string& LogPath() const { return request_.logPath; }
  int Port() const { return request_.port; }
  const std::string& Engine() const { return request_.engine; }
  // After a successful run with verifySeconds > 0: whether the application came back as the
  // engine flashed. Verifying() is true while the check waits (any thread).
  bool Verifying() const { return verifying_.load(); }
  bool VerifyRequested() const { return request_.verifySeconds > 0; }
  const VerifyOutcome& Verification() const { return verification_; }

  // Removes the unpacked part files.
  void Cleanup();

 private:
  int RunPart(CvKitUgd& upgrade, int family, size_t index);
  void WriteRecord(const char* protocol, size_t part);
  // The verification's outcome goes to the end of the transfer log.
  void AppendToLog(const std::string& text) const;

  FlashRequest request_;
  LoadedFirmware firmware_;
  std::vector<FlashPart> parts_;
  std::unique_ptr<CvKitUgd> upgrade_;
  std::atomic<CvKitUgd*> current_{nullptr};
  std::atomic<int> currentPart_{0};
  std::atomic<int> partsWritten_{0};
  std::atomic<int> lastResult_{kUpgradeBadParameter};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> verifying_{false};
  VerifyOutcome verification_;  // written by the worker before Run returns
};

}  // namespace flasher
