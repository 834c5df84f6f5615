/*
 * Works out from the device's prefix and terminator configuration how each scan is framed, then
 * cuts a received burst into scans and names each scan's symbology. FramingFromBlocks reads the
 * configured rows out of the raw words of the two blocks into a ScanFraming. NameScans splits the
 * burst after each terminator string and hands each piece to NameOf. NameOf walks the configured
 * prefix order and takes the name from a code ID or an AIM identifier. The catalogue rows are
 * looked up once and kept in a function-local static.
 */
#include "tools/scan_names.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "params/catalogue.h"
#include "params/parameter_store.h"

namespace tools {
namespace {

constexpr int kOrderCount = 6;

enum Part { kCodeId, kAim, kUser };
// The parts in each of the six orders.
constexpr Part kOrders[kOrderCount][3] = {{kCodeId, kAim, kUser}, {kCodeId, kUser, kAim},
                                          {kAim, kCodeId, kUser}, {kAim, kUser, kCodeId},
                                          {kUser, kCodeId, kAim}, {kUser, kAim, kCodeId}};
// For example "]C0" is read as ']' followed by the two characters passed to AimSymbologyName.
constexpr size_t kAimIdLength = 3;  // "]" symbology modifier

// The rows of the prefix block (185) and the terminator block (186) the framing is read from.
struct FramingRows {
  const params::ParamDef& order = params::Row("prefix.order");
  const params::ParamDef& aim = params::Row("prefix.aim");
  const params::ParamDef& userOn = params::Row("prefix.user_enable");
  const params::ParamDef& userText = params::Row("prefix.user_text");
  const params::ParamDef& codeIdOn = params::Row("prefix.code_id_enable");
  const params::ParamDef& terminatorsOn = params::Row("terminator.enable");
  const params::ParamDef& terminatorCount = params::Row("terminator.count");
  const params::ParamDef* terminators[2] = {&params::Row("terminator.first"),
                                            &params::Row("terminator.second")};
};
// Built on first use, so each catalogue lookup happens once and later calls share the same rows.
const FramingRows& Rows() {
  static const FramingRows rows;
  return rows;
}

// The slots a block must have for every row of its part to be inside it.
int SlotsNeeded(std::initializer_list<const params::ParamDef*> rows) {
  int needed = 0;
  for (const params::ParamDef* row : rows) {
    // A text row ends in the word that holds its last byte: byteOffset 10 with 6 bytes needs
    // (16+3)/4 = 4 slots, while a one-word row needs slot + 1.
    const int last = row->bytes ? (row->byteOffset + row->bytes + 3) / 4 : row->slot + 1;
    needed = std::max(needed, last);
  }
  return needed;
}

// The code type whose code ID stands at pos, the longer ID winning; -1 when none does.
int MatchCodeId(const ScanFraming& framing, const std::string& scan, size_t pos, size_t* length) {
  int best = -1;
  for (int type = 0; type < params::kCodeTypeCount; ++type) {
    const std::string& id = framing.codeIds[type];
    if (id.empty() || !params::CodeTypeName(type)) continue;
    if (scan.compare(pos, id.size(), id) != 0) continue;
    // The longest match wins, so a type whose ID begins with another type's shorter ID still gets
    // its own name; among equal lengths the lower type stays.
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
  // Any part that does not match where the order puts it ends the walk, keeping whatever name was
  // found before it.
  for (Part part : kOrders[framing.order]) {
    if (part == kCodeId && framing.codeIdOn) {
      size_t length = 0;
      const int type = MatchCodeId(framing, scan, pos, &length);
      // Without a code ID here the walk stops; a name from an AIM identifier earlier in the order
      // is kept.
      if (type < 0) break;
      // The device's own table is the more precise name.
      name = params::CodeTypeName(type);
      pos += length;
    } else if (part == kAim && framing.aimOn) {
      if (pos + kAimIdLength > scan.size() || scan[pos] != ']') break;
      const char* aimName = params::AimSymbologyName(scan[pos + 1], scan[pos + 2]);
      if (!aimName) break;
      // A code ID matched earlier keeps its name; the AIM name is used only when there is none.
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
  const FramingRows& rows = Rows();
  // Computed on the first call only, and covering the last code type's code-ID row as well as the
  // prefix rows read below.
  static const int prefixSlotsNeeded =
      SlotsNeeded({&rows.order, &rows.aim, &rows.userOn, &rows.userText, &rows.codeIdOn,
                   &params::CodeIdEntryRow(params::kCodeTypeCount - 1)});
  // A null block, or one too short for these rows, leaves every prefix part off.
  if (prefixBlock && prefixSlots >= prefixSlotsNeeded) {
    const uint32_t order = prefixBlock[rows.order.slot];
    // An order outside the six falls back to order 0.
    framing.order = order < kOrderCount ? static_cast<int>(order) : 0;
    framing.aimOn = prefixBlock[rows.aim.slot] != 0;
    framing.userOn = prefixBlock[rows.userOn.slot] != 0;
    framing.userPrefix = params::RowText(prefixBlock, rows.userText);
    framing.codeIdOn = prefixBlock[rows.codeIdOn.slot] != 0;
    for (int type = 0; type < params::kCodeTypeCount; ++type) {
      std::string id = params::RowText(prefixBlock, params::CodeIdEntryRow(type));
      // IDs that ValidCodeId rejects stay empty, so MatchCodeId skips those types.
      if (params::ValidCodeId(id)) framing.codeIds[type] = std::move(id);
    }
  }
  static const int terminatorSlotsNeeded = SlotsNeeded(
      {&rows.terminatorsOn, &rows.terminatorCount, rows.terminators[0], rows.terminators[1]});
  if (terminatorBlock && terminatorSlots >= terminatorSlotsNeeded &&
      terminatorBlock[rows.terminatorsOn.slot] != 0) {
    const uint32_t count = terminatorBlock[rows.terminatorCount.slot];
    // At most two terminators are read, whatever count says, and each word becomes one character
    // through the char cast.
    for (uint32_t i = 0; i < count && i < 2; ++i) {
      framing.terminators += static_cast<char>(terminatorBlock[rows.terminators[i]->slot]);
    }
  }
  return framing;
}

std::vector<NamedScan> NameScans(const ScanFraming& framing, const uint8_t* bytes, size_t count) {
  std::vector<NamedScan> scans;
  if (!bytes || count == 0) return scans;
  const std::string burst(reinterpret_cast<const char*>(bytes), count);
  size_t start = 0;
  // Each pass takes the bytes up to and including the next terminator, and the rest of the burst
  // is the last scan. For example, terminators "\r\n" turn "A\r\nB" into "A\r\n" and "B".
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
