#pragma once

// Turning changed parameters into setting codes: the set batch, the interface batch and the
// framed sets of the device-information strings.

#include <string>
#include <vector>

#include "params/catalogue.h"
#include "params/parameter_store.h"

namespace params {

constexpr size_t kSetBatchCapacity = 4096;
constexpr size_t kInterfaceBatchCapacity = 256;
constexpr const char* kBatchPrefix = "QXT";

// Appends the codes that write `def` when it (or a slot its rule covers) differs from its
// as-read copy. Returns false when the value cannot be expressed by its code (out of range);
// nothing is appended then.
bool AppendSettingCodes(const ParamDef& def, const ParameterStore& store, std::string& out);

// Whether the rule of `def` would send anything for the store as it is.
bool NeedsSending(const ParamDef& def, const ParameterStore& store);

struct ChangeSet {
  std::string setBatch{kBatchPrefix};        // "QXT" + codes
  std::string interfaceBatch{kBatchPrefix};  // "QXT" + codes
  std::vector<const ParamDef*> inSetBatch;
  std::vector<const ParamDef*> inInterfaceBatch;
  std::vector<const ParamDef*> framedSets;  // in sending order: ESN, serial number, date
  std::vector<const ParamDef*> unsendable;  // changed values that no code can express
  bool overflow = false;                    // a batch would not fit its buffer

  bool HasSetCodes() const { return setBatch.size() > 3; }
  bool HasInterfaceCodes() const { return interfaceBatch.size() > 3; }
};

// Everything a save would send, in the device's order. The serial number and manufacture date
// are included only in factory-data mode.
ChangeSet CollectChanges(const ParameterStore& store, bool factoryDataMode);

}  // namespace params
