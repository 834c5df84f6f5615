/*
 * Sends a save to the device and brings the store's as-read copies in line with what the device
 * took. SaveChanges collects the changes and sends the framed device-information strings, then the
 * set batch, waiting for its ACK. It snapshots only after that, and sends the interface batch last
 * because that step closes the link. In code-ID reload mode the whole save is replaced by one
 * restore command. KeepAsRead and SnapshotParamWithPartners decide which as-read bytes are brought
 * up to date, so anything the device did not take keeps showing as changed.
 */
#include "params/save_job.h"

#include <algorithm>
#include <cstring>

#include "link/answer_frame.h"
#include "link/frames.h"
#include "params/messages.h"

namespace params {
namespace {

using devlink::IOLog;

void Trace(IOLog* log, const void* bytes, size_t count, int direction) {
  if (log) log->Append(static_cast<const uint8_t*>(bytes), count, direction);
}

// Logs the text only after its full length was written; a short write returns false and nothing is
// logged.
bool WriteAll(devlink::CCommandTransport& t, const std::string& text, uint32_t token, IOLog* log) {
  const int size = static_cast<int>(text.size());
  if (t.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), size, token) != size)
    return false;
  Trace(log, text.data(), text.size(), IOLog::kSent);
  return true;
}

// Waits for the set batch's answer: the first non-zero byte within the rounds decides.
bool AwaitAck(devlink::CCommandTransport& t, uint32_t token, IOLog* log,
              const JobControl& control) {
  uint8_t byte = 0;
  // Zero bytes are ignored. The loop ends at the first non-zero byte, after kAckRounds reads of up
  // to kAckRoundMs each, or early when the link closes or the job is aborted. Only a non-zero byte
  // is logged, and only kAck counts as acceptance.
  for (int round = 0; round < kAckRounds; ++round) {
    byte = 0;
    const int got = t.ReadExact(&byte, 1, kAckRoundMs, token);
    if (got == 1 && byte != 0) break;
    if (!t.IsLinkOpen() || control.aborted()) break;
  }
  Trace(log, &byte, byte != 0 ? 1 : 0, IOLog::kReceived);
  return byte == devlink::kAck;
}

// As-read bytes of some parameters, kept aside while everything else is snapshotted.
class KeepAsRead {
 public:
  // Text fields keep their bytes from byteOffset; every other kind keeps its 4-byte slot. A text
  // with a partner also keeps that slot's 4 bytes. The object must be built before SnapshotAll,
  // since it copies the as-read bytes as they are at construction.
  KeepAsRead(ParameterStore& store, const std::vector<const ParamDef*>& defs) : store_(store) {
    for (const ParamDef* def : defs) {
      const int offset = def->kind == Kind::Text ? def->byteOffset : def->slot * 4;
      const int count = def->kind == Kind::Text ? def->bytes : 4;
      Field f{def->block, offset, {}};
      for (int i = 0; i < count; ++i)
        f.bytes.push_back(SlotByte(store.AsRead(def->block), offset + i));
      fields_.push_back(std::move(f));
      if (def->kind == Kind::Text && def->partner >= 0) {
        Field len{def->block, def->partner * 4, {}};
        for (int i = 0; i < 4; ++i)
          len.bytes.push_back(SlotByte(store.AsRead(def->block), len.offset + i));
        fields_.push_back(std::move(len));
      }
    }
  }
  void Restore() {
    for (const Field& f : fields_)
      for (size_t i = 0; i < f.bytes.size(); ++i)
        SetSlotByte(store_.AsReadMutable(f.block), f.offset + int(i), f.bytes[i]);
  }

 private:
  struct Field {
    int block;
    int offset;
    std::vector<uint8_t> bytes;
  };
  ParameterStore& store_;
  std::vector<Field> fields_;
};

// CheckPair and Sensitivity codes also write the partner slot, and Terminators covers slots 0 to 3
// of the block, so those slots are snapshotted along with the parameter.
void SnapshotParamWithPartners(ParameterStore& store, const ParamDef& def) {
  store.SnapshotParam(def);
  switch (def.rule) {
    case Rule::CheckPair:
    case Rule::Sensitivity:
      store.SnapshotSlot(def.block, def.partner);
      break;
    case Rule::Terminators:
      for (int slot = 0; slot < 4; ++slot) store.SnapshotSlot(def.block, slot);
      break;
    default:
      break;
  }
}

SaveResult RestoreCodeIds(ParameterStore& store, devlink::CCommandTransport& t, IOLog* log,
                          const JobControl& control) {
  (void)store;
  (void)control;
  SaveResult result;
  devlink::CLinkLock::Hold hold(t, t.Timeout());
  if (!hold.Held()) return result;
  devlink::DrainReceiver(t, hold.Token());
  // When the lock is not held or the write is short, the result stays not accepted with
  // returnValue 0.
  if (!WriteAll(t, kRestoreCodeIdsCommand, hold.Token(), log)) return result;
  uint8_t byte = 0;
  const int got = t.ReadExact(&byte, 1, kRestoreCodeIdsAnswerMs, hold.Token());
  Trace(log, &byte, static_cast<size_t>(got), IOLog::kReceived);
  result.accepted = got == 1 && byte == devlink::kAck;
  result.returnValue = result.accepted ? 1 : 0;
  return result;
}

}  // namespace

SaveResult SaveChanges(ParameterStore& store, devlink::CCommandTransport& t, IOLog* log,
                       const JobControl& control, const SaveOptions& options) {
  if (store.codeIdReloadMode.load()) return RestoreCodeIds(store, t, log, control);

  SaveResult result;
  control.progress(0);
  const ChangeSet changes = CollectChanges(store, options.factoryDataMode);
  result.setBatch = changes.setBatch;
  result.interfaceBatch = changes.interfaceBatch;
  control.progress(10);

  // What stays unsaved: values no code can carry, and strings this mode may not write.
  std::vector<const ParamDef*> unsaved = changes.unsendable;
  for (const ParamDef& def : Catalogue())
    if (def.rule == Rule::FramedSet && store.ParamChanged(def)) unsaved.push_back(&def);

  // With nothing to send the save still returns 1, but accepted is false when some change could
  // not be expressed or a batch overflowed.
  if (!changes.HasSetCodes() && !changes.HasInterfaceCodes() && changes.framedSets.empty()) {
    result.nothingToSend = true;
    result.returnValue = 1;
    result.accepted = changes.unsendable.empty() && !changes.overflow;
    result.messages.push_back(result.accepted ? msg::kNoChange : msg::kValueNotSendable);
    return result;
  }

  devlink::CLinkLock::Hold hold(t, t.Timeout());
  if (!hold.Held()) {
    result.messages.push_back(msg::kSaveFailed);
    return result;
  }
  const uint32_t token = hold.Token();

  // The device-information strings go first, as framed sets; a refused one ends the series.
  bool framedFailed = false;
  std::vector<const ParamDef*> framedAccepted;
  for (const ParamDef* def : changes.framedSets) {
    const std::string keyword = def->code;
    bool ok = true;
    // Each framed set other than ESN is preceded by a framed set of the unlock token with an empty
    // payload.
    if (keyword != "ESN=") ok = devlink::SendFramedSet(t, kUnlockToken, {}, token, log);
    if (ok) ok = devlink::SendFramedSet(t, keyword, store.GetText(*def), token, log);
    if (!ok) {
      framedFailed = true;
      break;
    }
    framedAccepted.push_back(def);
  }
  control.progress(50);

  bool setAccepted = true;
  if (changes.HasSetCodes()) {
    devlink::DrainReceiver(t, token);
    setAccepted = WriteAll(t, changes.setBatch, token, log);
    result.setBatchWritten = setAccepted;
    control.progress(60);
    if (setAccepted) setAccepted = AwaitAck(t, token, log, control);
    result.setBatchAcknowledged = setAccepted;
  }
  // An overflow counts as failure even when the batch that was sent was acknowledged, because some
  // changes were left out of it.
  const bool setFailed = !setAccepted || changes.overflow;
  if (setFailed) result.messages.push_back(msg::kSaveFailed);

  // Only what the device acknowledged counts as saved.
  for (const ParamDef* def : framedAccepted)
    unsaved.erase(std::remove(unsaved.begin(), unsaved.end(), def), unsaved.end());
  if (!setFailed) {
    control.progress(100);
    // Order matters here: the as-read bytes of unsaved parameters are copied, everything is
    // snapshotted, and then those bytes are put back, so unsaved values still differ from their
    // as-read copies.
    KeepAsRead keep(store, unsaved);
    store.SnapshotAll();
    keep.Restore();
  } else {
    // After a failed set batch, only the framed strings the device acknowledged are snapshotted.
    for (const ParamDef* def : framedAccepted) store.SnapshotParam(*def);
  }

  if (changes.HasInterfaceCodes()) {
    // The interface batch goes out even after a failed set batch; its one-byte answer is logged
    // but not checked.
    if (options.onInterfaceChange) options.onInterfaceChange(store.Block(188));
    devlink::DrainReceiver(t, token);
    WriteAll(t, changes.interfaceBatch, token, log);
    uint8_t byte = 0;
    const int got = t.ReadExact(&byte, 1, kInterfaceAnswerMs, token);
    Trace(log, &byte, static_cast<size_t>(got), IOLog::kReceived);
    // The device now talks on its new interface: the link is useless until a new connect.
    for (const ParamDef* def : changes.inInterfaceBatch) SnapshotParamWithPartners(store, *def);
    if (t.Link()) t.Link()->Close();
    store.readSection.store(kGeneralRead);
    result.interfaceChanged = true;
    if (framedFailed) result.messages.push_back(msg::kDeviceInfoNotSaved);
    result.messages.push_back(msg::kInterfaceChanged);
    result.returnValue = 1;
    result.accepted = !setFailed && !framedFailed;
    return result;
  }
  if (setFailed) {
    result.returnValue = 0;
    return result;
  }
  if (framedFailed) {
    // A refused string is not reported as saved.
    result.messages.push_back(msg::kDeviceInfoNotSaved);
    result.messages.push_back(msg::kSaveFailed);
    result.returnValue = 0;
    return result;
  }
  // When everything sent was acknowledged, values that no code could express still make accepted
  // false, while returnValue stays 1.
  result.accepted = changes.unsendable.empty();
  if (!result.accepted) result.messages.push_back(msg::kValueNotSendable);
  result.messages.push_back(msg::kSaveSuccessfully);
  result.returnValue = 1;
  return result;
}

}  // namespace params
