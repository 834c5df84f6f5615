#include "shell/velcon_session.h"

#include "link/answer_frame.h"
#include "link/discovery/session_connect.h"
#include "link/discovery/sys_conf.h"
#include "link/velcon_files.h"
#include "params/catalogue.h"
#include "params/config_file.h"
#include "params/factory_mode.h"
#include "params/job_control.h"
#include "params/product_commands.h"
#include "params/read_job.h"
#include "params/save_job.h"

namespace shell {
namespace {

constexpr int kInterfaceBlock = 188;
// A worker asked to stop ends within its own bounded waits; this is only the outer limit.
constexpr int kStopWorkerMs = 10000;

params::ProductCommand ToParams(forms::ProductCommand command) {
  switch (command) {
    case forms::ProductCommand::kProgrammingCodeClose:
      return params::ProductCommand::CloseProgrammingCode;
    case forms::ProductCommand::kProgrammingCodeOpen:
      return params::ProductCommand::OpenProgrammingCode;
    case forms::ProductCommand::kSaveUserDefault:
      return params::ProductCommand::SaveUserDefault;
    case forms::ProductCommand::kLoadUserDefault:
      return params::ProductCommand::LoadUserDefault;
    case forms::ProductCommand::kLoadFactoryDefault:
      return params::ProductCommand::LoadFactoryDefault;
  }
  return params::ProductCommand::CloseProgrammingCode;
}

}  // namespace

CVelconSession::CVelconSession(int languageIndex)
    : languageIndex_(languageIndex), log_(devlink::IOLogPath()) {}

CVelconSession::~CVelconSession() {
  StopWorker();
}

bool CVelconSession::IsOpen() const {
  return session_.Link().IsOpen();
}

int CVelconSession::Connect(devlink::ISettingsSelector* selector) {
  if (!selector) return 0;
  return discovery::ConnectSession(
      session_, *selector, [this](const discovery::InterfaceLinkFields& fields) {
        uint32_t* block = store_.Block(kInterfaceBlock);
        if (!block) return;
        block[discovery::kSlotLinkKind] = static_cast<uint32_t>(fields.linkKind);
        if (!fields.hasSerialLine) return;
        block[discovery::kSlotBaud] = static_cast<uint32_t>(fields.baud);
        block[discovery::kSlotDataBits] = static_cast<uint32_t>(fields.dataBits);
        block[discovery::kSlotParity] = static_cast<uint32_t>(fields.parity);
        block[discovery::kSlotStopBits] = static_cast<uint32_t>(fields.stopBits);
      });
}

int CVelconSession::CheckConnection() {
  return session_.CheckConnection(&log_);
}

void CVelconSession::Close() {
  StopWorker();
  session_.Close();
  store_.readSection = params::kGeneralRead;
  std::lock_guard<std::mutex> lock(incompleteMutex_);
  incomplete_.clear();
}

int CVelconSession::LinkKind() const {
  return static_cast<int>(session_.Kind());
}

devlink::SerialSettings CVelconSession::SettingsInForce() const {
  devlink::SerialSettings settings = session_.Link().GetSettings();
  const devlink::LineInForce line = session_.Link().InForce();
  settings.baud = line.baud;
  settings.dataBits = line.dataBits;
  settings.parity = line.parity;
  settings.stopBits = line.stopBits;
  return settings;
}

bool CVelconSession::StartRead(int scope) {
  store_.readSection = scope;
  store_.codeIdReloadMode = false;
  return session_.StartJob([this, scope](devlink::WorkerContext& worker) {
    worker.SetReadDone(false);
    const params::ReadResult result =
        params::ReadSection(store_, worker.Transport(), &log_, params::FromWorker(worker));
    {
      std::lock_guard<std::mutex> lock(incompleteMutex_);
      if (result.done && result.unanswered.empty()) {
        incomplete_.erase(scope);
      } else {
        incomplete_.insert(scope);
      }
    }
    worker.SetReadDone(result.done);
  });
}

bool CVelconSession::StartCodeIdReload() {
  if (!IsOpen()) return false;
  return session_.StartJob([this](devlink::WorkerContext& worker) {
    // In reload mode a save is the device's own restore command, and a read covers only the
    // code-ID table; the mode lasts exactly as long as this job.
    store_.codeIdReloadMode = true;
    params::SaveChanges(store_, worker.Transport(), &log_, params::FromWorker(worker), {});
    params::ReadSection(store_, worker.Transport(), &log_, params::FromWorker(worker));
    store_.codeIdReloadMode = false;
  });
}

bool CVelconSession::StartWrite() {
  {
    std::lock_guard<std::mutex> lock(writeMutex_);
    writeOutcome_ = {};
  }
  return session_.StartJob([this](devlink::WorkerContext& worker) {
    worker.SetWriteDone(false);
    params::SaveOptions options;
    options.factoryDataMode = params::FactoryDataMode();
    const int language = languageIndex_;
    options.onInterfaceChange = [language](const uint32_t* block) {
      // The device will speak the new interface settings from now on: remember them.
      discovery::WriteSysConf(discovery::ConnectionLine(block, language));
    };
    const params::SaveResult result =
        params::SaveChanges(store_, worker.Transport(), &log_, params::FromWorker(worker), options);
    {
      std::lock_guard<std::mutex> lock(writeMutex_);
      writeOutcome_.finished = true;
      writeOutcome_.success = result.returnValue == 1 && result.accepted;
      writeOutcome_.closedLink = result.interfaceChanged;
      writeOutcome_.messages = result.messages;
    }
    worker.SetWriteDone(true);
  });
}

bool CVelconSession::WorkerRunning() {
  return !session_.WorkerFinished();
}
bool CVelconSession::WaitWorker(int ms) {
  return session_.WaitWorker(ms);
}
float CVelconSession::Progress() const {
  return session_.Progress();
}
bool CVelconSession::ReadDone() const {
  return session_.ReadDone();
}

std::vector<int> CVelconSession::IncompleteSections() const {
  std::lock_guard<std::mutex> lock(incompleteMutex_);
  return {incomplete_.begin(), incomplete_.end()};
}

forms::WriteOutcome CVelconSession::WriteResult() {
  std::lock_guard<std::mutex> lock(writeMutex_);
  return writeOutcome_;
}

void CVelconSession::StopWorker() {
  if (session_.WorkerFinished()) return;
  session_.RequestAbort();
  session_.WaitWorker(kStopWorkerMs);
  session_.ClearAbort();
}

uint32_t* CVelconSession::Block(int blockId, int* slotCount) {
  uint32_t* block = store_.Block(blockId);
  if (slotCount) *slotCount = block ? params::BlockSlotCount(blockId) : 0;
  return block;
}

bool CVelconSession::SendProductCommand(forms::ProductCommand command) {
  if (!IsOpen()) return false;
  return params::SendProductCommand(session_.Transport(), ToParams(command));
}

bool CVelconSession::StartSettle() {
  if (!IsOpen()) return false;
  return session_.StartJob([](devlink::WorkerContext& worker) {
    devlink::DrainReceiver(worker.Transport(), devlink::CLinkLock::kNoToken);
  });
}

bool CVelconSession::SaveConfigFile(const std::string& path, std::string* message) {
  const params::FileResult result = params::SaveConfigFile(path, store_);
  if (message) *message = result.message;
  return result.ok;
}

bool CVelconSession::LoadConfigFile(const std::string& path, std::string* message) {
  const params::FileResult result = params::LoadConfigFile(path, store_);
  if (message) *message = result.message;
  return result.ok;
}

bool CVelconSession::FactoryDataMode() const {
  return params::FactoryDataMode();
}

}  // namespace shell
