#pragma once

// The parameter model of one connected scanner: sixteen blocks (ids 176..191), each held twice,
// the current values that the forms edit and the values as last read from or saved to the
// device. A parameter counts as changed when its two copies differ.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "params/catalogue.h"
#include "params/read_sections.h"

namespace params {

class ParameterStore {
 public:
  ParameterStore();

  // The current copy of a block, or nullptr for ids outside 176..191.
  uint32_t* Block(int blockId);
  const uint32_t* Block(int blockId) const;
  // The copy as last read or saved.
  const uint32_t* AsRead(int blockId) const;
  uint32_t* AsReadMutable(int blockId);

  bool BlockChanged(int blockId) const;
  bool AnyChanged() const;

  // Snapshots: the current values become the as-read values.
  void SnapshotAll();
  void SnapshotBlock(int blockId);
  // Copies `count` bytes at byteOffset of a block from current to as-read.
  void SnapshotBytes(int blockId, int byteOffset, int count);
  void SnapshotSlot(int blockId, int slot) { SnapshotBytes(blockId, slot * 4, 4); }
  void SnapshotParam(const ParamDef& def);
  // What a read of that section fills (the code-ID reload snapshots only the code-ID table).
  void SnapshotSection(int section, bool codeIdReload);

  // The current values go back to the as-read values.
  void RevertAll();
  // Both copies of every block become those of `other` (the job flags stay as they are).
  void CopyBlocksFrom(const ParameterStore& other);

  // Slot values and text fields of either copy.
  uint32_t Get(const ParamDef& def) const;
  uint32_t GetAsRead(const ParamDef& def) const;
  void Set(const ParamDef& def, uint32_t value);
  std::string GetText(const ParamDef& def) const;
  std::string GetTextAsRead(const ParamDef& def) const;
  // Stores a text (cut to the field) and, where the field has one, its length slot.
  void SetText(const ParamDef& def, std::string_view text);
  bool ParamChanged(const ParamDef& def) const;

  // Bytes of a block as the file image and the answers lay them out (little-endian slots).
  uint8_t Byte(int blockId, int offset) const;
  void SetByte(int blockId, int offset, uint8_t value);

  // Code-ID reload mode: a read covers only the code-ID table and a save sends only the
  // request to restore the default code IDs. Set by the window thread before a job starts.
  std::atomic<bool> codeIdReloadMode{false};
  // The page being read, kGeneralRead when none.
  std::atomic<int> readSection{kGeneralRead};

 private:
  struct Copy {
    std::vector<uint32_t> current;
    std::vector<uint32_t> asRead;
  };
  std::array<Copy, kBlockCount> blocks_;
};

// Field access on a raw copy, shared by the store, the decoders and the file image.
uint8_t SlotByte(const uint32_t* slots, int offset);
void SetSlotByte(uint32_t* slots, int offset, uint8_t value);
std::string FieldText(const uint32_t* slots, int byteOffset, int bytes);

// A text row on a raw copy of its block, for code that holds a block rather than the store (the
// pages hold the session's current copy). The store's text accessors are these on its copies.
// The text up to its first NUL.
std::string RowText(const uint32_t* block, const ParamDef& def);
// The bytes as the device takes them, NULs included: the first `length` of the field where the
// row has a length slot, else the whole field.
std::string RowBytes(const uint32_t* block, const ParamDef& def);
// The text the device is sent: the bytes its length counts, up to the first NUL.
std::string RowTextAsSent(const uint32_t* block, const ParamDef& def);
// Stores a text cut to the row's limit, zero-fills the rest of the field and, where the row has
// one, sets its length slot. True when anything changed.
bool SetRowText(uint32_t* block, const ParamDef& def, std::string_view text);
// Only the field: bytes cut to it, the rest zero-filled; the length slot keeps its value.
bool SetRowField(uint32_t* block, const ParamDef& def, std::string_view bytes);

}  // namespace params
