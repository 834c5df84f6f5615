#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/byte_handler.h"
#include "sim/device_state.h"
#include "sim/factory_defaults.h"
#include "sim/faults.h"
#include "sim/message_splitter.h"
#include "sim/picture.h"
#include "sim/record_log.h"

namespace sim {

struct DeviceConfig {
  DeviceIdentity identity;
  FactoryLine factoryLine;
  bool checkLine = false;  // answer only at the device's own baud rate and stop bits
  std::string statePath;   // keeps the configuration across runs; empty: in memory only
  std::string recordPath;  // --record
  const FaultSettings* faults = nullptr;
  long imageCut = -1;    // send only this many bytes of each picture (-1: all)
  PictureScene picture;  // what the engine's pictures show
};

// The application firmware of the simulated scanner: probes, queries, set batches, framed sets,
// stand-alone commands, picture uploads and scans.
class ScannerDevice : public ByteHandler {
 public:
  explicit ScannerDevice(DeviceConfig config);

  // Loads the state file (or the factory defaults) and opens the record file.
  bool Start(std::string* error);

  void OnBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out) override;
  void OnTick(uint64_t nowMs, const LineState& line, ByteSink& out) override;
  void OnReconnect() override;

  // Whether the host's line, as far as it can be seen, matches the device's serial settings.
  bool AcceptsLine(const LineState& line) const;
  // Sends the data of decoded barcodes, each formatted by the current configuration, back to back
  // in one burst. False with *error when the symbology is unknown or switched off (a real engine
  // would not decode it; nothing is sent).
  bool Scan(const std::string& symbology, const std::vector<std::string>& data, ByteSink& out,
            std::string* error);
  const DeviceState& State() const { return state_; }
  bool ProgrammingCodeOpen() const { return programmingCodeOpen_; }

 private:
  void Handle(const HostMessage& message, ByteSink& out);
  void HandleFrame(const HostMessage& message, ByteSink& out);
  void HandleText(const HostMessage& message, ByteSink& out);
  void HandleFramedSet(const HostMessage& message, ByteSink& out);
  // The answer frame of a query, as the faults named for it shape it (or none at all).
  void SendQueryAnswer(const std::string& query, ByteSink& out);
  void HandleStandalone(const HostMessage& message);
  void SendPicture(const std::string& payload, ByteSink& out);
  bool Refusing() const { return config_.faults && config_.faults->nak; }
  void SaveState();

  DeviceConfig config_;
  DeviceState state_;
  DeviceState userDefault_;
  bool hasUserDefault_ = false;
  bool programmingCodeOpen_ = true;
  bool unlocked_ = false;
  MessageSplitter splitter_;
  RecordLog record_;
  uint64_t lastNowMs_ = 0;
  bool uploading_ = false;  // a picture is on its way; the cancel byte stops it
};

}  // namespace sim
