/*
 * Backs each of the sixteen blocks with two vectors of 32-bit slots, current and as-read, sized by
 * BlockSlotCount. The free functions address any byte of a slot array little-endian, so byte
 * offset 5 is bits 8..15 of slot 1. A row counts as changed when the two copies differ. The
 * Snapshot methods copy current to as-read over a whole block, a byte range, one slot, one
 * parameter or one read section, and RevertAll copies the other way. Block and AsRead give nullptr
 * for ids that have no slots.
 */
#include "params/parameter_store.h"

#include <algorithm>

#include "params/code_types.h"

namespace params {

uint8_t SlotByte(const uint32_t* slots, int offset) {
  // Offset 6 is slot 1 shifted right by 16, which gives the third byte of that slot.
  return static_cast<uint8_t>(slots[offset / 4] >> (8 * (offset % 4)));
}

void SetSlotByte(uint32_t* slots, int offset, uint8_t value) {
  const int shift = 8 * (offset % 4);
  uint32_t& slot = slots[offset / 4];
  // Only the target byte's eight bits are cleared before the new value is ORed in; offset 6 masks
  // with ~0x00FF0000.
  slot = (slot & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
}

std::string FieldText(const uint32_t* slots, int byteOffset, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) {
    const uint8_t b = SlotByte(slots, byteOffset + i);
    // Reading stops at the first NUL, so a field with no NUL yields every byte and a zeroed field
    // yields an empty string.
    if (b == 0) break;
    text.push_back(static_cast<char>(b));
  }
  return text;
}

std::string RowText(const uint32_t* block, const ParamDef& def) {
  return FieldText(block, def.byteOffset, def.bytes);
}

std::string RowBytes(const uint32_t* block, const ParamDef& def) {
  const uint32_t count =
      def.partner >= 0 ? std::min<uint32_t>(block[def.partner], def.bytes) : def.bytes;
  std::string bytes;
  for (uint32_t i = 0; i < count; ++i)
    bytes.push_back(static_cast<char>(SlotByte(block, def.byteOffset + static_cast<int>(i))));
  return bytes;
}

std::string RowTextAsSent(const uint32_t* block, const ParamDef& def) {
  std::string text = RowBytes(block, def);
  // find returns npos when there is no NUL, and the min then keeps the whole string.
  text.resize(std::min(text.size(), text.find('\0')));
  return text;
}

bool SetRowField(uint32_t* block, const ParamDef& def, std::string_view bytes) {
  bool changed = false;
  // Every byte of the field is written, zero-filled past the input. Only bytes that differ are
  // touched, so the result tells whether anything really changed.
  for (int i = 0; i < def.bytes; ++i) {
    const uint8_t wanted =
        static_cast<size_t>(i) < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0;
    if (SlotByte(block, def.byteOffset + i) == wanted) continue;
    SetSlotByte(block, def.byteOffset + i, wanted);
    changed = true;
  }
  return changed;
}

bool SetRowText(uint32_t* block, const ParamDef& def, std::string_view text) {
  // The text is cut to def.max first, so the length slot records the cut length.
  text = text.substr(0, def.max);
  bool changed = SetRowField(block, def, text);
  if (def.partner >= 0 && block[def.partner] != text.size()) {
    block[def.partner] = static_cast<uint32_t>(text.size());
    changed = true;
  }
  return changed;
}

ParameterStore::ParameterStore() {
  for (int i = 0; i < kBlockCount; ++i) {
    // Array index i holds block kFirstBlock + i. Both copies start all zero, so a fresh store
    // reports no change.
    const auto n = static_cast<size_t>(BlockSlotCount(kFirstBlock + i));
    blocks_[i].current.assign(n, 0);
    blocks_[i].asRead.assign(n, 0);
  }
}

uint32_t* ParameterStore::Block(int blockId) {
  // Ids with no slots return nullptr rather than indexing past the array.
  if (BlockSlotCount(blockId) == 0) return nullptr;
  return blocks_[blockId - kFirstBlock].current.data();
}

const uint32_t* ParameterStore::Block(int blockId) const {
  if (BlockSlotCount(blockId) == 0) return nullptr;
  return blocks_[blockId - kFirstBlock].current.data();
}

const uint32_t* ParameterStore::AsRead(int blockId) const {
  if (BlockSlotCount(blockId) == 0) return nullptr;
  return blocks_[blockId - kFirstBlock].asRead.data();
}

uint32_t* ParameterStore::AsReadMutable(int blockId) {
  if (BlockSlotCount(blockId) == 0) return nullptr;
  return blocks_[blockId - kFirstBlock].asRead.data();
}

bool ParameterStore::BlockChanged(int blockId) const {
  if (BlockSlotCount(blockId) == 0) return false;
  const Copy& c = blocks_[blockId - kFirstBlock];
  // The compare covers the whole vector, so a difference in any slot marks the block changed.
  return c.current != c.asRead;
}

bool ParameterStore::AnyChanged() const {
  for (int id = kFirstBlock; id <= kLastBlock; ++id)
    if (BlockChanged(id)) return true;
  return false;
}

void ParameterStore::SnapshotAll() {
  for (Copy& c : blocks_) c.asRead = c.current;
}

void ParameterStore::SnapshotBlock(int blockId) {
  if (BlockSlotCount(blockId) == 0) return;
  Copy& c = blocks_[blockId - kFirstBlock];
  c.asRead = c.current;
}

void ParameterStore::SnapshotBytes(int blockId, int byteOffset, int count) {
  const int size = BlockSlotCount(blockId) * 4;
  // The range is clamped to the block. A 10-slot block has 40 bytes, so offset 36 with count 8
  // copies only 4 bytes.
  if (size == 0) return;
  Copy& c = blocks_[blockId - kFirstBlock];
  for (int i = byteOffset; i < byteOffset + count && i < size; ++i)
    SetSlotByte(c.asRead.data(), i, SlotByte(c.current.data(), i));
}

void ParameterStore::RevertAll() {
  for (Copy& c : blocks_) c.current = c.asRead;
}

void ParameterStore::CopyBlocksFrom(const ParameterStore& other) {
  // Both copies of every block are replaced. The atomic job flags are not part of blocks_ and keep
  // their values.
  blocks_ = other.blocks_;
}

void ParameterStore::SnapshotParam(const ParamDef& def) {
  // A text row compares as its field bytes plus its length slot, so both are snapshotted;
  // otherwise the row would still count as changed.
  if (def.kind == Kind::Text) {
    SnapshotBytes(def.block, def.byteOffset, def.bytes);
    if (def.partner >= 0) SnapshotSlot(def.block, def.partner);
  } else {
    SnapshotSlot(def.block, def.slot);
  }
}

namespace {
// What the prefix page reads of block 185: the code-ID switch, and the code-ID table with the
// slots after it up to the block's end.
int CodeIdEnableSlot() {
  // The catalogue lookup runs once, on first use.
  static const int slot = FindParam("prefix.code_id_enable")->slot;
  return slot;
}
int CodeIdSlots() {
  // The number of slots from the first code-ID slot to the end of the block.
  return BlockSlotCount(kPrefixBlockId) - kCodeIdFirstSlot;
}
}  // namespace

void ParameterStore::SnapshotSection(int section, bool codeIdReload) {
  // A code-ID reload snapshots only the code-ID table, not the switch, whatever the section.
  if (codeIdReload) {
    SnapshotBytes(kPrefixBlockId, kCodeIdFirstSlot * 4, CodeIdSlots() * 4);
    return;
  }
  switch (section) {
    case kReadModePage:
      SnapshotBlock(187);
      return;
    case k2DPage:
      SnapshotBlock(182);
      return;
    case kOcrPage:
      SnapshotBlock(183);
      return;
    case kImagePage:
      SnapshotBlock(191);
      return;
    case kPrefixPage:
      SnapshotBytes(kPrefixBlockId, kCodeIdFirstSlot * 4, CodeIdSlots() * 4);
      SnapshotSlot(kPrefixBlockId, CodeIdEnableSlot());
      return;
    default:
      break;
  }
  // A general read covers every block no page owns, plus block 185 without the prefix page's
  // slots. Pending edits on page-owned data still count as changed afterwards.
  for (int id : {176, 177, 178, 179, 180, 181, 184, 186, 188, 189, 190}) SnapshotBlock(id);
  // Block 185 except what the prefix page reads.
  for (int slot = 0; slot < BlockSlotCount(kPrefixBlockId); ++slot) {
    // The switch slot and every slot from kCodeIdFirstSlot onwards belong to the prefix page.
    const bool prefixPage = slot == CodeIdEnableSlot() || slot >= kCodeIdFirstSlot;
    if (!prefixPage) SnapshotSlot(kPrefixBlockId, slot);
  }
}

uint32_t ParameterStore::Get(const ParamDef& def) const {
  return Block(def.block)[def.slot];
}

uint32_t ParameterStore::GetAsRead(const ParamDef& def) const {
  return AsRead(def.block)[def.slot];
}

void ParameterStore::Set(const ParamDef& def, uint32_t value) {
  Block(def.block)[def.slot] = value;
}

std::string ParameterStore::GetText(const ParamDef& def) const {
  return RowText(Block(def.block), def);
}

std::string ParameterStore::GetTextAsRead(const ParamDef& def) const {
  return RowText(AsRead(def.block), def);
}

void ParameterStore::SetText(const ParamDef& def, std::string_view text) {
  SetRowText(Block(def.block), def, text);
}

bool ParameterStore::ParamChanged(const ParamDef& def) const {
  const uint32_t* cur = Block(def.block);
  const uint32_t* old = AsRead(def.block);
  if (def.kind == Kind::Text) {
    // The field is compared byte by byte, because a text field need not start or end on a slot
    // boundary and the neighbouring bytes may belong to other rows.
    for (int i = 0; i < def.bytes; ++i)
      if (SlotByte(cur, def.byteOffset + i) != SlotByte(old, def.byteOffset + i)) return true;
    return def.partner >= 0 && cur[def.partner] != old[def.partner];
  }
  return cur[def.slot] != old[def.slot];
}

uint8_t ParameterStore::Byte(int blockId, int offset) const {
  return SlotByte(Block(blockId), offset);
}

void ParameterStore::SetByte(int blockId, int offset, uint8_t value) {
  SetSlotByte(Block(blockId), offset, value);
}

}  // namespace params
