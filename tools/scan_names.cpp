#include "tools/scan_names.h"

#include <cstring>

namespace tools {
namespace {

// Block 185 slots.
constexpr int kOrderSlot = 0;
constexpr int kAimSlot = 1;
constexpr int kUserOnSlot = 2;
constexpr int kUserTextSlot = 3;
constexpr int kUserTextBytes = 20;
constexpr int kCodeIdOnSlot = 10;
constexpr int kPrefixSlotsNeeded =
    params::kCodeIdFirstSlot + (params::kCodeTypeCount * params::kCodeIdEntryBytes + 3) / 4;
// Block 186 slots.
constexpr int kTerminatorsOnSlot = 0;
constexpr int kFirstTerminatorSlot = 1;
constexpr int kTerminatorCountSlot = 3;
constexpr int kOrderCount = 6;

enum Part { kCodeId, kAim, kUser };
// The parts in each of the six orders.
constexpr Part kOrders[kOrderCount][3] = {{kCodeId, kAim, kUser}, {kCodeId, kUser, kAim},
                                          {kAim, kCodeId, kUser}, {kAim, kUser, kCodeId},
                                          {kUser, kCodeId, kAim}, {kUser, kAim, kCodeId}};
constexpr size_t kAimIdLength = 3;  // "]" symbology modifier

std::string BytesAt(const uint32_t* block, int slot, size_t most) {
  const char* text = reinterpret_cast<const char*>(block + slot);
  return std::string(text, strnlen(text, most));
}

// The code type whose code ID stands at pos, the longer ID winning; -1 when none does.
int MatchCodeId(const ScanFraming& framing, const std::string& scan, size_t pos, size_t* length) {
  int best = -1;
  for (int type = 0; type < params::kCodeTypeCount; ++type) {
    const std::string& id = framing.codeIds[type];
    if (id.empty() || !params::CodeTypeName(type)) continue;
    if (scan.compare(pos, id.size(), id) != 0) continue;
    if (best < 0 || id.size() > *length) {
      best = type;
      *length = id.size();
    }
  }
  return best;
}

std::string NameOf(const ScanFraming& framing, const std::string& scan) {
  std::string name;
  size_t pos = 0;
  for (Part part : kOrders[framing.order]) {
    if (part == kCodeId && framing.codeIdOn) {
      size_t length = 0;
      const int type = MatchCodeId(framing, scan, pos, &length);
      if (type < 0) break;
      // The device's own table is the more precise name.
      name = params::CodeTypeName(type);
      pos += length;
    } else if (part == kAim && framing.aimOn) {
      if (pos + kAimIdLength > scan.size() || scan[pos] != ']') break;
      const char* aimName = params::AimSymbologyName(scan[pos + 1], scan[pos + 2]);
      if (!aimName) break;
      if (name.empty()) name = aimName;
      pos += kAimIdLength;
    } else if (part == kUser && framing.userOn && !framing.userPrefix.empty()) {
      if (scan.compare(pos, framing.userPrefix.size(), framing.userPrefix) != 0) break;
      pos += framing.userPrefix.size();
    }
  }
  return name;
}

}  // namespace

ScanFraming FramingFromBlocks(const uint32_t* prefixBlock, int prefixSlots,
                              const uint32_t* terminatorBlock, int terminatorSlots) {
  ScanFraming framing;
  if (prefixBlock && prefixSlots >= kPrefixSlotsNeeded) {
    const uint32_t order = prefixBlock[kOrderSlot];
    framing.order = order < kOrderCount ? static_cast<int>(order) : 0;
    framing.aimOn = prefixBlock[kAimSlot] != 0;
    framing.userOn = prefixBlock[kUserOnSlot] != 0;
    framing.userPrefix = BytesAt(prefixBlock, kUserTextSlot, kUserTextBytes);
    framing.codeIdOn = prefixBlock[kCodeIdOnSlot] != 0;
    const char* table = reinterpret_cast<const char*>(prefixBlock + params::kCodeIdFirstSlot);
    for (int type = 0; type < params::kCodeTypeCount; ++type) {
      const char* entry = table + type * params::kCodeIdEntryBytes;
      std::string id(entry, strnlen(entry, params::kCodeIdEntryBytes));
      if (params::ValidCodeId(id)) framing.codeIds[type] = std::move(id);
    }
  }
  if (terminatorBlock && terminatorSlots > kTerminatorCountSlot &&
      terminatorBlock[kTerminatorsOnSlot] != 0) {
    const uint32_t count = terminatorBlock[kTerminatorCountSlot];
    for (uint32_t i = 0; i < count && i < 2; ++i) {
      framing.terminators +=
          static_cast<char>(terminatorBlock[kFirstTerminatorSlot + static_cast<int>(i)]);
    }
  }
  return framing;
}

std::vector<NamedScan> NameScans(const ScanFraming& framing, const uint8_t* bytes, size_t count) {
  std::vector<NamedScan> scans;
  if (!bytes || count == 0) return scans;
  const std::string burst(reinterpret_cast<const char*>(bytes), count);
  size_t start = 0;
  while (start < burst.size()) {
    size_t end = burst.size();
    if (!framing.terminators.empty()) {
      const size_t at = burst.find(framing.terminators, start);
      if (at != std::string::npos) end = at + framing.terminators.size();
    }
    NamedScan scan;
    scan.bytes = burst.substr(start, end - start);
    scan.symbology = NameOf(framing, scan.bytes);
    scans.push_back(std::move(scan));
    start = end;
  }
  return scans;
}

}  // namespace tools
