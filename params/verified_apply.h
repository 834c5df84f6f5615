#pragma once

// Changing a device and proving it took: what differs between the device and a wanted
// configuration, sending exactly that, and reading back the sections it touched.

#include <string>
#include <vector>

#include "link/command_transport.h"
#include "link/io_log.h"
#include "params/job_control.h"
#include "params/parameter_store.h"
#include "params/save_job.h"

namespace params {

// One setting whose device value differs from the wanted one; values as FormatValue gives them
// (texts unquoted).
struct SettingDiff {
  const ParamDef* def = nullptr;
  std::string device;
  std::string wanted;
};

// The profile settings whose current copy (wanted) differs from the as-read copy (the device).
std::vector<SettingDiff> DiffSettings(const ParameterStore& store);

// The read section (params/query_lists.h) whose queries report def.
int ReadSectionOf(const ParamDef& def);

enum class SettingStatus {
  Verified,    // acknowledged and read back as wanted
  Refused,     // the device did not acknowledge it
  DidNotTake,  // acknowledged, but read back otherwise
  NotSent,     // the link failed before it went out
  NotReadBack  // acknowledged, but the device did not answer the read-back
};
const char* StatusName(SettingStatus status);  // "verified", "did not take", ...

struct AppliedSetting {
  SettingDiff diff;
  SettingStatus status = SettingStatus::NotSent;
  std::string readBack;  // the value read back (as FormatValue), empty when none was
};

struct ApplyOutcome {
  std::vector<AppliedSetting> settings;  // every setting touched, in catalogue order
  SaveResult save;
  bool AllVerified() const;
};

// Reads back the sections that hold `defs` into a fresh model and compares each with its
// current value in `wanted`. Settings whose value read back differs get DidNotTake (their as-read
// copy then holds the device's value, so they still show as changed); those left unanswered
// get NotReadBack; the rest Verified.
std::vector<SettingStatus> ReadBackAndCompare(ParameterStore& wanted,
                                              const std::vector<const ParamDef*>& defs,
                                              devlink::CCommandTransport& transport,
                                              devlink::IOLog* log, const JobControl& control,
                                              std::vector<std::string>* readBack = nullptr);

// `store` holds the device's configuration as read (as-read copies) and the wanted values of
// the profile settings (current copies). Everything else is first put back as read, so exactly
// the codes of the differing profile settings go out; what was acknowledged is read back.
ApplyOutcome ApplyVerified(ParameterStore& store, devlink::CCommandTransport& transport,
                           devlink::IOLog* log, const JobControl& control);

}  // namespace params
