/*
 * Adapts one devlink::CDeviceSession and one params::ParameterStore to the forms::IConfigSession
 * interface the window drives. Reads, writes, restores, code-ID reloads and receiver draining run
 * as jobs on the session's worker through StartJob, using store_ and log_ from that thread while
 * the window polls WorkerRunning, Progress, ReadDone and WriteResult. Two mutexes guard what
 * crosses threads: writeMutex_ the last WriteOutcome, which each write or restore resets before it
 * starts and sets through FinishWrite, and incompleteMutex_ the per-scope read bookkeeping
 * consulted by IncompleteSections, UnreadSections and DeviceBackups. Close and the destructor stop
 * any running job before the link or bookkeeping is touched.
 */
#include "shell/velcon_session.h"

#include "link/answer_frame.h"
#include "link/discovery/session_connect.h"
#include "link/discovery/sys_conf.h"
#include "link/velcon_files.h"
#include "params/backups.h"
#include "params/catalogue.h"
#include "params/config_file.h"
#include "params/config_source.h"
#include "params/factory_mode.h"
#include "params/interface_link.h"
#include "params/job_control.h"
#include "params/messages.h"
#include "params/product_commands.h"
#include "params/profile.h"
#include "params/query_lists.h"
#include "params/read_job.h"
#include "params/save_job.h"
#include "params/verified_apply.h"

namespace shell {
namespace {

// A worker asked to stop ends within its own bounded waits; this is only the outer limit.
constexpr int kStopWorkerMs = 10000;

}  // namespace

// The I/O log opens on devlink::IOLogPath(); the language index is kept for the connection line
// written when a save changes the interface.
CVelconSession::CVelconSession(int languageIndex)
    : languageIndex_(languageIndex), log_(devlink::IOLogPath()) {}

// Jobs capture this and use store_ and log_, so a running job is asked to stop and waited on
// before the members are destroyed.
CVelconSession::~CVelconSession() {
  StopWorker();
}

bool CVelconSession::IsOpen() const {
  return session_.Link().IsOpen();
}

int CVelconSession::Connect(devlink::ISettingsSelector* selector) {
  // A null selector makes no connection attempt and returns 0.
  if (!selector) return 0;
  return discovery::ConnectSession(session_, *selector,
                                   [this](const devlink::InterfaceLinkFields& fields) {
                                     // Interface-link fields found while connecting are written
                                     // into the parameter store.
                                     params::ApplyInterfaceLink(store_, fields);
                                   });
}

int CVelconSession::CheckConnection() {
  return session_.CheckConnection(&log_);
}

void CVelconSession::Close() {
  StopWorker();
  session_.Close();
  // Sets the read scope back to the general section and forgets every read and file load, so after
  // a reconnect UnreadSections again reports every full-read section.
  store_.readSection = params::kGeneralRead;
  std::lock_guard<std::mutex> lock(incompleteMutex_);
  incomplete_.clear();
  readWhole_.clear();
  filledFromFile_ = false;
}

int CVelconSession::LinkKind() const {
  return static_cast<int>(session_.Kind());
}

devlink::SerialSettings CVelconSession::SettingsInForce() const {
  // Port and other fields come from the stored settings; baud, data bits, parity and stop bits are
  // replaced by the values the link reports in force.
  devlink::SerialSettings settings = session_.Link().GetSettings();
  const devlink::LineInForce line = session_.Link().InForce();
  settings.baud = line.baud;
  settings.dataBits = line.dataBits;
  settings.parity = line.parity;
  settings.stopBits = line.stopBits;
  return settings;
}

bool CVelconSession::StartRead(int scope) {
  // The scope is set on the caller's thread before the job starts, so ReadSection in the worker
  // reads it; reload mode is cleared so the read is not limited to the code-ID table.
  store_.readSection = scope;
  store_.codeIdReloadMode = false;
  return session_.StartJob([this, scope](devlink::WorkerContext& worker) {
    // ReadDone stays false while the job runs and is set last, after the two sets are updated.
    worker.SetReadDone(false);
    const params::ReadResult result =
        params::ReadSection(store_, worker.Transport(), &log_, params::FromWorker(worker));
    {
      std::lock_guard<std::mutex> lock(incompleteMutex_);
      // A scope counts as whole only when the read finished with no unanswered query; any other
      // result moves it to incomplete_, so a scope is never in both sets.
      if (result.done && result.unanswered.empty()) {
        incomplete_.erase(scope);
        readWhole_.insert(scope);
      } else {
        incomplete_.insert(scope);
        readWhole_.erase(scope);
      }
    }
    worker.SetReadDone(result.done);
  });
}

bool CVelconSession::StartCodeIdReload() {
  if (!IsOpen()) return false;
  // Reload mode is set inside the job, so it holds only while the worker runs the save and the
  // read.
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
    // Resetting the outcome first keeps WriteResult from showing the previous write's outcome
    // while this job runs.
    std::lock_guard<std::mutex> lock(writeMutex_);
    writeOutcome_ = {};
  }
  return session_.StartJob([this](devlink::WorkerContext& worker) {
    worker.SetWriteDone(false);
    const params::JobControl control = params::FromWorker(worker);
    forms::WriteOutcome outcome;
    // What is about to change: read back after the save to see that it took.
    std::vector<const params::ParamDef*> changed;
    for (const params::ParamDef* def : params::ProfileSettings())
      if (store_.ParamChanged(*def)) changed.push_back(def);
    // A backup is taken only when something changed; if it fails, the job ends with finished set
    // and backupError filled before anything is sent.
    if (store_.AnyChanged()) {
      // The device as it is now, kept before anything is sent.
      params::ParameterStore device;
      const params::BackupResult backup =
          params::ReadAndBackUp(store_, LinkName(), worker.Transport(), &log_, control, &device);
      if (!backup.ok) {
        outcome.finished = true;
        outcome.backupError = backup.error;
        FinishWrite(std::move(outcome));
        worker.SetWriteDone(true);
        return;
      }
    }
    params::SaveOptions options;
    options.factoryDataMode = params::FactoryDataMode();
    // The language index is copied into the callback, which builds the new connection line from it
    // and the new interface block.
    const int language = languageIndex_;
    options.onInterfaceChange = [language](const uint32_t* block) {
      // The device will speak the new interface settings from now on: remember them.
      discovery::WriteSysConf(discovery::ConnectionLine(block, language));
    };
    const params::SaveResult result =
        params::SaveChanges(store_, worker.Transport(), &log_, control, options);
    outcome.finished = true;
    // Success needs both a return value of 1 and acceptance; closedLink follows whether the
    // interface changed.
    outcome.success = result.returnValue == 1 && result.accepted;
    outcome.closedLink = result.interfaceChanged;
    outcome.messages = result.messages;
    // Read-back runs only when the set batch was acknowledged, the interface kept its settings and
    // something was changed; statuses is indexed with changed, and each setting not Verified is
    // named in notTaken and turns success false.
    if (result.setBatchAcknowledged && !result.interfaceChanged && !changed.empty()) {
      const std::vector<params::SettingStatus> statuses =
          params::ReadBackAndCompare(store_, changed, worker.Transport(), &log_, control);
      for (size_t i = 0; i < changed.size(); ++i)
        if (statuses[i] != params::SettingStatus::Verified)
          outcome.notTaken.emplace_back(changed[i]->name);
      if (!outcome.notTaken.empty()) outcome.success = false;
    }
    FinishWrite(std::move(outcome));
    worker.SetWriteDone(true);
  });
}

// Refuses on a closed link. A file that cannot be read stores a finished outcome holding the
// loader's message and returns false without starting a job.
bool CVelconSession::StartRestore(const std::string& path) {
  if (!IsOpen()) return false;
  params::ConfigSource source;
  {
    std::lock_guard<std::mutex> lock(writeMutex_);
    writeOutcome_ = {};
  }
  const params::SourceResult loaded = params::ReadConfigSource(path, &source);
  if (!loaded.ok) {
    forms::WriteOutcome outcome;
    outcome.finished = true;
    outcome.messages.push_back(loaded.message);
    FinishWrite(std::move(outcome));
    return false;
  }
  // The parsed source is moved into the job, which owns it after this call returns.
  return session_.StartJob([this, source = std::move(source)](devlink::WorkerContext& worker) {
    worker.SetWriteDone(false);
    const params::JobControl control = params::FromWorker(worker);
    forms::WriteOutcome outcome;
    outcome.finished = true;
    // The whole device first: it is the backup, and what the restore is compared with.
    params::ParameterStore device;
    const params::BackupResult backup =
        params::ReadAndBackUp(store_, LinkName(), worker.Transport(), &log_, control, &device);
    if (!backup.ok) {
      outcome.backupError = backup.error;
      FinishWrite(std::move(outcome));
      worker.SetWriteDone(true);
      return;
    }
    // The store takes the device's blocks as just read, then the file's values on top, before
    // ApplyVerified sends and checks them.
    store_.CopyBlocksFrom(device);
    params::ApplyConfigSource(source, store_);
    const params::ApplyOutcome applied =
        params::ApplyVerified(store_, worker.Transport(), &log_, control);
    // Success means every applied setting verified; with nothing to apply the message is
    // kNoChange, otherwise kSaveSuccessfully only on success.
    outcome.success = applied.AllVerified();
    for (const params::AppliedSetting& s : applied.settings)
      if (s.status != params::SettingStatus::Verified)
        outcome.notTaken.emplace_back(s.diff.def->name);
    if (applied.settings.empty())
      outcome.messages.push_back(params::msg::kNoChange);
    else if (outcome.success)
      outcome.messages.push_back(params::msg::kSaveSuccessfully);
    {
      std::lock_guard<std::mutex> lock(incompleteMutex_);
      incomplete_.clear();  // everything was read just now
      for (int section : params::FullReadSections()) readWhole_.insert(section);
    }
    FinishWrite(std::move(outcome));
    worker.SetWriteDone(true);
  });
}

// Returns an empty list on a closed link. A backup whose file cannot be read keeps differ at -1.
std::vector<forms::BackupChoice> CVelconSession::DeviceBackups() {
  std::vector<forms::BackupChoice> list;
  if (!IsOpen()) return list;
  // The serial number as read names the device; its values as read are what each backup is
  // compared with.
  const std::string device = params::BackupDeviceName(store_, LinkName());
  // readWhole_ is copied under the lock so the file reads and diffs run without holding it.
  std::set<int> known;
  {
    std::lock_guard<std::mutex> lock(incompleteMutex_);
    known = readWhole_;
  }
  for (const params::BackupEntry& entry : params::ListBackups(device)) {
    forms::BackupChoice choice{entry.path, entry.time, -1};
    params::ConfigSource backup;
    if (params::ReadConfigSource(entry.path, &backup).ok) {
      params::ParameterStore compared;
      // Pending edits are reverted so a value edited in the window but not yet saved does not
      // count as a difference.
      compared.CopyBlocksFrom(store_);
      compared.RevertAll();
      params::ApplyConfigSource(backup, compared);
      // Only what the window has read is known of the device; pages never visited are not.
      choice.differ = 0;
      for (const params::SettingDiff& diff : params::DiffSettings(compared))
        choice.differ += known.count(params::ReadSectionOf(*diff.def)) ? 1 : 0;
    }
    list.push_back(std::move(choice));
  }
  return list;
}

std::string CVelconSession::LinkName() const {
  const devlink::SerialSettings settings = session_.Link().GetSettings();
  // USB for the data-pipe link or when the serial port is not in use; otherwise COM and the port
  // number, so port 3 gives COM3.
  if (LinkKind() == devlink::kLinkUsbDataPipe || !settings.useSerial) return "USB";
  return "COM" + std::to_string(settings.port);
}

void CVelconSession::FinishWrite(forms::WriteOutcome outcome) {
  std::lock_guard<std::mutex> lock(writeMutex_);
  writeOutcome_ = std::move(outcome);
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

// Returns at once when no job runs; otherwise it requests an abort, waits up to kStopWorkerMs,
// then clears the request so it does not carry over to the next job.
void CVelconSession::StopWorker() {
  if (session_.WorkerFinished()) return;
  session_.RequestAbort();
  session_.WaitWorker(kStopWorkerMs);
  session_.ClearAbort();
}

// slotCount may be null; a missing block yields null and a count of 0.
uint32_t* CVelconSession::Block(int blockId, int* slotCount) {
  uint32_t* block = store_.Block(blockId);
  if (slotCount) *slotCount = block ? params::BlockSlotCount(blockId) : 0;
  return block;
}

bool CVelconSession::SendProductCommand(forms::ProductCommand command) {
  if (!IsOpen()) return false;
  return params::SendProductCommand(session_.Transport(), command);
}

bool CVelconSession::StartSettle() {
  if (!IsOpen()) return false;
  // The settle job drains the receiver on the worker without a lock token.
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
  // A successful load marks the store as filled, after which UnreadSections returns nothing.
  if (result.ok) {
    std::lock_guard<std::mutex> lock(incompleteMutex_);
    filledFromFile_ = true;
  }
  return result.ok;
}

// Empty on a closed link or after a file load. Otherwise a full-read section is listed only when
// it is neither whole nor incomplete: of three sections, one whole and one incomplete, only the
// third is returned.
std::vector<int> CVelconSession::UnreadSections() const {
  std::vector<int> unread;
  if (!IsOpen()) return unread;
  std::lock_guard<std::mutex> lock(incompleteMutex_);
  if (filledFromFile_) return unread;
  for (int section : params::FullReadSections())
    if (!readWhole_.count(section) && !incomplete_.count(section)) unread.push_back(section);
  return unread;
}

bool CVelconSession::FactoryDataMode() const {
  return params::FactoryDataMode();
}

}  // namespace shell
