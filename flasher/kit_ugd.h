#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "flasher/byte_channel.h"
#include "flasher/transfer_log.h"
#include "flasher/upgrade_texts.h"

// The upgrade objects: one transfers one firmware part to a device. CvKitUgd runs the loader
// upgrade and holds what the three protocols share; CvKitOV3Ugd (packet) and CvKitOVUgdUSBV1
// (bulk) derive from it.
namespace flasher {

constexpr const char* kLoaderRomSst16 = "RomSST16.bin";
constexpr const char* kLoader7312Sst = "7312SST-D.bin";
constexpr size_t kRamLoaderSize = 2048;

class CvKitUgd {
 public:
  // Creates (truncates) the transfer log at logPath and writes its start line.
  explicit CvKitUgd(const std::string& logPath = DefaultLogPath());
  virtual ~CvKitUgd();
  CvKitUgd(const CvKitUgd&) = delete;
  CvKitUgd& operator=(const CvKitUgd&) = delete;

  virtual int RunPacketUpgrade() { return kUpgradeBadAnswer; }
  virtual int RunBulkUpgrade() { return kUpgradeBadAnswer; }
  virtual void SetPartType(const std::string& type) { (void)type; }
  int RunLoaderUpgrade();
  // Lets go of the port after the last run (the channel stays open between parts).
  void CloseChannel() { channel_.Close(); }

  void SetPort(int port) { port_ = port; }
  void SetWorkingBaud(int baud) { workingBaud_ = baud; }
  void SetBulkFlag(bool bulk) { bulk_ = bulk; }
  void SetLoaderName(const std::string& name) { loaderName_ = name; }
  void SetPartPath(const std::string& path) { partPath_ = path; }
  void SetFrameSize(int size) { frameSize_ = size; }
  void SetAddress(int address) { address_ = address; }
  void SetProbeEnabled(bool enabled) { probeEnabled_ = enabled; }
  // Written by the window's STOP (any thread).
  void SetAbort(bool abort) { abort_.store(abort ? 1 : 0); }

  // Read by the window's timer (any thread).
  int State() const { return state_.load(); }
  int BytesSent() const { return bytesSent_.load(); }
  int DataLength() const { return dataLength_.load(); }

  int Port() const { return port_; }
  int FrameSize() const { return frameSize_; }
  int ErrorCount() const { return errorCount_; }
  uint8_t LastByte() const { return lastByte_; }
  const std::string& LogPath() const { return log_.Path(); }

 protected:
  static constexpr int kForever = -1;

  // Counters back to zero and the log open, at the start of every run.
  void BeginRun();
  // Returns kUpgradeAborted (and closes the channel) when STOP was pressed, else 0.
  int AbortCheck();
  // Waits up to timeoutMs (kForever: no limit) for one byte: 0, kUpgradeTimeout or
  // kUpgradeAborted. A device that has gone ends even an unlimited wait with kUpgradeTimeout.
  int WaitByte(int timeoutMs, uint8_t* byte);
  // Like WaitByte, and writes "." to the log once a second while waiting.
  int WaitByteWithDots(int timeoutMs, uint8_t* byte, uint64_t* lastDot);
  // Writes "." to the log when a second has passed since *lastDot: the sign of life of a wait.
  void DotEachSecond(uint64_t now, uint64_t* lastDot);
  // A pause the protocol asks for, ended early by STOP.
  int Pause(int ms);
  // Reads and drops whatever is queued, with the abort check between pieces.
  int DiscardQueued();
  // Send S, expect E within timeoutMs, at most retries + 1 sendings.
  int Exchange(uint8_t send, uint8_t expect, int timeoutMs, int retries);
  int Probe();
  int RequestUpgradeMode();
  int OpenChannel(int baud);
  // Frame `index` of the part: STX, then frame-size bytes of data. The last frame's tail is 0xFF,
  // so the image sent never depends on what an earlier frame held. The caller appends its check.
  std::vector<uint8_t> PaddedFrame(const std::vector<uint8_t>& data, int index) const;
  // Sends a data frame until the device accepts it ('0'): a '!' asks for it again, at most
  // `sendings` sendings in all; any other byte, silence for waitMs or STOP ends the upgrade.
  int SendFrameUntilAccepted(const std::vector<uint8_t>& frame, int waitMs, int sendings);
  // The share of the part the device has acknowledged, in percent.
  int PercentSent() const;
  // Reads the part file; false when it cannot be read.
  bool ReadPart(std::vector<uint8_t>* data);
  // Closing message, end line of the log, state 3.
  int Finish(int result, bool keepLogOpen = false);
  // The RAM loader's bytes from the maker's file; false when it is missing or not 2048 bytes.
  bool LoadRamLoader(std::vector<uint8_t>* loader);

  ByteChannel channel_;
  TransferLog log_;
  int port_ = 5;
  int workingBaud_ = 115200;
  bool bulk_ = false;
  std::string loaderName_;
  std::string partPath_;
  std::string pathBuffer_;  // the file named by the closing message of -10
  bool probeEnabled_ = true;
  int frameSize_ = 14;
  int address_ = 1;
  int errorCount_ = 0;
  uint8_t lastByte_ = 0;
  std::atomic<int> state_{kStateConnecting};
  std::atomic<int> abort_{0};
  std::atomic<int> dataLength_{0};
  std::atomic<int> bytesSent_{0};

 private:
  int SendRamLoader();
  int WaitEraseAndProgram();
};

// Where Burnwell looks for the maker's RAM loaders: its own folder, the installed data folder
// (<prefix>/share/burnwell beside <prefix>/bin), then the user's data folder
// ($XDG_DATA_HOME/Burnwell, else ~/.local/share/Burnwell; %APPDATA%\Burnwell on Windows).
std::vector<std::string> RamLoaderFolders();

// The 13- or 18-byte framed request for a text ("~upDate~", "~UpgradeV1.0~") and the query frame
// for device information.
std::vector<uint8_t> FramedRequest(const std::string& payload);

}  // namespace flasher
