#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim {

// Slots of the blocks 176..191, in id order.
inline constexpr std::array<int, 16> kDeviceBlockSizes = {29, 17, 24, 22, 31, 2,   44, 1,
                                                          8,  59, 4,  10, 29, 154, 1,  1};
inline constexpr int kDeviceSlotCount = [] {
  int total = 0;
  for (int size : kDeviceBlockSizes) total += size;
  return total;
}();

// The device's configuration, laid out in the sixteen blocks 176..191 of 32-bit slots that the
// configuration program addresses. Texts are byte strings packed into slot ranges, four bytes a
// slot, least significant byte first.
class DeviceState {
 public:
  static constexpr int kFirstBlock = 176;
  static constexpr int kLastBlock = 191;
  static constexpr int kCodeIdEntries = 42;
  static constexpr int kBlockCount = kLastBlock - kFirstBlock + 1;
  static_assert(kBlockCount == kDeviceBlockSizes.size());

  DeviceState();  // every slot zero

  // Slots of a block, 0 for an unknown id.
  static constexpr int BlockSize(int block) {
    return block < kFirstBlock || block > kLastBlock ? 0 : kDeviceBlockSizes[block - kFirstBlock];
  }
  uint32_t Get(int block, int slot) const;
  void Set(int block, int slot, uint32_t value);

  // A text in slots [firstSlot, firstSlot + slotCount): up to the first NUL or the whole range.
  std::string Text(int block, int firstSlot, int slotCount) const;
  // Stores text cut to capacity bytes (the range minus room for a NUL when withNul).
  void SetText(int block, int firstSlot, int slotCount, const std::string& text, bool withNul);

  std::string CodeId(int entry) const;               // entry 0..41 of the code-ID table
  void SetCodeId(int entry, const std::string& id);  // 0 to 2 characters

  bool operator==(const DeviceState& other) const { return slots_ == other.slots_; }

  // One line a block: "<id>:" and the slot values in decimal.
  std::string Serialize() const;
  // Reads Serialize's lines; false with *error naming the line when the text is malformed.
  bool Parse(const std::string& text, std::string* error);

 private:
  uint8_t ByteAt(int block, int firstSlot, int index) const;
  void SetByteAt(int block, int firstSlot, int index, uint8_t value);

  // Index of the block's first slot in slots_, -1 for an unknown id.
  static int Offset(int block);

  // Every block's slots one after another, in id order: the device copies and compares its
  // state often (factory defaults, the saved copy), and one array does that without allocating.
  std::array<uint32_t, kDeviceSlotCount> slots_{};
};

// Where the fields live inside the blocks.
namespace slots {
inline constexpr int kSuffixBlock = 184, kSuffixText = 1, kSuffixTextSlots = 6, kSuffixLength = 7;
inline constexpr int kPrefixBlock = 185, kPrefixText = 3, kPrefixTextSlots = 5, kPrefixLength = 9;
inline constexpr int kCodeIdTable = 11, kCodeIdTableSlots = 48;
inline constexpr int kInterfaceBlock = 188;
inline constexpr int kBtName = 13, kBtNameSlots = 6, kBtNameLength = 19;
inline constexpr int kBtPassword = 20, kBtPasswordSlots = 6, kBtPasswordLength = 26;
inline constexpr int kInfoBlock = 189;
inline constexpr int kSerialNumber = 1, kManufactureDate = 6, kEsn = 11, kExtra1 = 16, kExtra2 = 21;
inline constexpr int kInfoStringSlots = 5;  // 20 bytes, no room kept for a NUL
inline constexpr int kVersionText = 26, kVersionTextSlots = 128;
}  // namespace slots

}  // namespace sim
