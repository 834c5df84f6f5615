/*
 * Applies the wanted profile settings to a device and checks each one by reading it back.
 * ApplyVerified snapshots the store, reverts it to the values as read, and puts back only the
 * profile settings. It then diffs current copies against as-read copies and sends the differences
 * through SaveChanges. Settings in an acknowledged batch go to ReadBackAndCompare, which reads
 * only the sections holding them (ReadSectionOf) into a fresh store. That function compares each
 * value, records a status per setting index and copies the device's bytes into the as-read copy.
 */
#include "params/verified_apply.h"

#include <algorithm>
#include <set>

#include "params/profile.h"
#include "params/query_lists.h"
#include "params/read_job.h"

namespace params {
namespace {

// Picks the as-read copy when asRead is set, else the current copy; numbers come out in decimal
// through std::to_string, so 2400 becomes "2400".
std::string ValueOf(const ParamDef& def, const ParameterStore& store, bool asRead) {
  if (def.kind == Kind::Text) return asRead ? store.GetTextAsRead(def) : store.GetText(def);
  return std::to_string(asRead ? store.GetAsRead(def) : store.Get(def));
}

// Compares the current copies of the two stores, as text for Kind::Text and as numbers otherwise.
bool SameValue(const ParamDef& def, const ParameterStore& a, const ParameterStore& b) {
  if (def.kind == Kind::Text) return a.GetText(def) == b.GetText(def);
  return a.Get(def) == b.Get(def);
}

// The as-read copy of def (and its length slot) takes the value `from` holds.
void TakeAsRead(const ParamDef& def, const ParameterStore& from, ParameterStore& to) {
  // A number fills one 4-byte slot at slot * 4 (slot 3 is bytes 12..15); a text fills def.bytes
  // bytes from def.byteOffset.
  const int offset = def.kind == Kind::Text ? def.byteOffset : def.slot * 4;
  const int count = def.kind == Kind::Text ? def.bytes : 4;
  for (int i = 0; i < count; ++i)
    SetSlotByte(to.AsReadMutable(def.block), offset + i, from.Byte(def.block, offset + i));
  // A text with a partner slot also takes that slot's 4 bytes, so its length and its bytes stay
  // consistent.
  if (def.kind == Kind::Text && def.partner >= 0) {
    for (int i = 0; i < 4; ++i)
      SetSlotByte(to.AsReadMutable(def.block), def.partner * 4 + i,
                  from.Byte(def.block, def.partner * 4 + i));
  }
}

}  // namespace

// Returns the first section in FullReadSections order whose query list names def.query; a query
// found in none falls back to kGeneralRead.
int ReadSectionOf(const ParamDef& def) {
  for (int section : FullReadSections()) {
    const std::vector<std::string> queries = QueryList(section, false);
    if (std::find(queries.begin(), queries.end(), def.query) != queries.end()) return section;
  }
  return kGeneralRead;
}

// Values are compared as text, and diffs keep ProfileSettings order.
std::vector<SettingDiff> DiffSettings(const ParameterStore& store) {
  std::vector<SettingDiff> diffs;
  for (const ParamDef* def : ProfileSettings()) {
    const std::string device = ValueOf(*def, store, true);
    const std::string wanted = ValueOf(*def, store, false);
    if (device != wanted) diffs.push_back({def, device, wanted});
  }
  return diffs;
}

const char* StatusName(SettingStatus status) {
  switch (status) {
    case SettingStatus::Verified:
      return "verified";
    case SettingStatus::Refused:
      return "refused";
    case SettingStatus::DidNotTake:
      return "did not take";
    case SettingStatus::NotSent:
      return "not sent";
    case SettingStatus::NotReadBack:
      return "not read back";
  }
  // Reached only for a value outside the listed enumerators, which gets an empty name.
  return "";
}

// An empty settings list counts as all verified.
bool ApplyOutcome::AllVerified() const {
  return std::all_of(settings.begin(), settings.end(),
                     [](const AppliedSetting& s) { return s.status == SettingStatus::Verified; });
}

std::vector<SettingStatus> ReadBackAndCompare(ParameterStore& wanted,
                                              const std::vector<const ParamDef*>& defs,
                                              devlink::CCommandTransport& transport,
                                              devlink::IOLog* log, const JobControl& control,
                                              std::vector<std::string>* readBack) {
  // A set, so each section is read at most once however many defs share it.
  std::set<int> sections;
  for (const ParamDef* def : defs) sections.insert(ReadSectionOf(*def));
  // A fresh store, so compared values come only from this read and not from the caller's model.
  ParameterStore device;
  std::set<std::string> unanswered;
  // Sections are read in FullReadSections order, not in set order.
  for (int section : FullReadSections()) {
    if (!sections.count(section)) continue;
    // Selects the section that the following ReadSection reads.
    device.readSection.store(section);
    const ReadResult read = ReadSection(device, transport, log, control);
    unanswered.insert(read.unanswered.begin(), read.unanswered.end());
    if (!read.done) {
      // The rest of the section went unasked: nothing of it is known.
      for (const std::string& q : QueryList(section, false)) unanswered.insert(q);
      // Stops at the first section whose read did not complete; later sections are not asked.
      break;
    }
  }
  std::vector<SettingStatus> statuses;
  // readBack is rebuilt to match defs index by index, with an empty entry for each NotReadBack
  // setting.
  if (readBack) readBack->clear();
  for (const ParamDef* def : defs) {
    if (unanswered.count(def->query)) {
      statuses.push_back(SettingStatus::NotReadBack);
      if (readBack) readBack->emplace_back();
      continue;
    }
    if (readBack) readBack->push_back(ValueOf(*def, device, false));
    const bool same = SameValue(*def, device, wanted);
    statuses.push_back(same ? SettingStatus::Verified : SettingStatus::DidNotTake);
    // Runs for both Verified and DidNotTake, so the as-read copy follows the device; a setting
    // that did not take keeps its wanted current value and still shows as changed.
    TakeAsRead(*def, device, wanted);
  }
  return statuses;
}

ApplyOutcome ApplyVerified(ParameterStore& store, devlink::CCommandTransport& transport,
                           devlink::IOLog* log, const JobControl& control) {
  ApplyOutcome outcome;
  // Only the profile settings may change; everything else goes back to what was read.
  ParameterStore wanted;
  // The snapshot must come before RevertAll, which discards the current values that the loop below
  // restores.
  wanted.CopyBlocksFrom(store);
  store.RevertAll();
  for (const ParamDef* def : ProfileSettings()) {
    if (def->kind == Kind::Text)
      store.SetText(*def, wanted.GetText(*def));
    else
      store.Set(*def, wanted.Get(*def));
  }
  const std::vector<SettingDiff> diffs = DiffSettings(store);
  // With nothing differing, no traffic goes out and the save is reported as accepted with
  // returnValue 1 and no settings.
  if (diffs.empty()) {
    outcome.save.nothingToSend = true;
    outcome.save.accepted = true;
    outcome.save.returnValue = 1;
    return outcome;
  }
  outcome.save = SaveChanges(store, transport, log, control, SaveOptions{});
  std::vector<const ParamDef*> sent;
  for (const SettingDiff& diff : diffs) {
    // Acknowledged settings await read-back; a batch that was written but not acknowledged makes
    // them Refused; otherwise they stay NotSent.
    AppliedSetting applied{diff, SettingStatus::NotSent, {}};
    if (outcome.save.setBatchAcknowledged)
      sent.push_back(diff.def);
    else if (outcome.save.setBatchWritten)
      applied.status = SettingStatus::Refused;
    outcome.settings.push_back(std::move(applied));
  }
  if (sent.empty()) {
    // Nothing was stored: the as-read copies still hold the device's values.
    return outcome;
  }
  std::vector<std::string> readBack;
  const std::vector<SettingStatus> statuses =
      ReadBackAndCompare(store, sent, transport, log, control, &readBack);
  // When the batch was acknowledged, every diff went into sent in order, so sent[i] and
  // settings[i] are the same setting.
  for (size_t i = 0; i < sent.size(); ++i) {
    outcome.settings[i].status = statuses[i];
    outcome.settings[i].readBack = readBack[i];
  }
  return outcome;
}

}  // namespace params
