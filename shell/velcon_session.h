#pragma once

#include <mutex>
#include <set>

#include "forms/config_session.h"
#include "link/device_session.h"
#include "link/io_log.h"
#include "params/parameter_store.h"

namespace shell {

// The program's one device session together with the parameter model, as the window sees it.
class CVelconSession : public forms::IConfigSession {
 public:
  explicit CVelconSession(int languageIndex);
  ~CVelconSession() override;

  bool IsOpen() const override;
  int Connect(devlink::ISettingsSelector* selector) override;
  int CheckConnection() override;
  void Close() override;
  int LinkKind() const override;
  devlink::SerialSettings SettingsInForce() const override;

  bool StartRead(int scope) override;
  bool StartWrite() override;
  bool WorkerRunning() override;
  bool WaitWorker(int ms) override;
  float Progress() const override;
  bool ReadDone() const override;
  forms::WriteOutcome WriteResult() override;
  std::vector<int> IncompleteSections() const override;
  void StopWorker() override;
  bool StartCodeIdReload() override;

  uint32_t* Block(int blockId, int* slotCount) override;
  bool SendProductCommand(forms::ProductCommand command) override;
  bool StartSettle() override;
  bool SaveConfigFile(const std::string& path, std::string* message) override;
  bool LoadConfigFile(const std::string& path, std::string* message) override;
  std::vector<int> UnreadSections() const override;
  bool FactoryDataMode() const override;
  std::vector<forms::BackupChoice> DeviceBackups() override;
  bool StartRestore(const std::string& path) override;

  devlink::CDeviceSession& Session() { return session_; }
  // "COM3", or "USB": names the backups of a device without a serial number.
  std::string LinkName() const;
  params::ParameterStore& Store() { return store_; }

 private:
  int languageIndex_;
  mutable devlink::CDeviceSession session_;
  params::ParameterStore store_;
  devlink::IOLog log_;
  std::mutex writeMutex_;
  forms::WriteOutcome writeOutcome_;
  void FinishWrite(forms::WriteOutcome outcome);

  mutable std::mutex incompleteMutex_;
  std::set<int> incomplete_;     // by read scope, written by the read worker
  std::set<int> readWhole_;      // the read scopes whose last read was complete
  bool filledFromFile_ = false;  // a configuration file gave every setting a value
};

}  // namespace shell
