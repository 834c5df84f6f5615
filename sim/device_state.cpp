/*
 * Stores the sixteen configuration blocks in one flat array and maps block-and-slot addresses onto
 * it through offsets computed at compile time. Get and Set ignore any address outside a block. The
 * byte and text helpers build on them to pack strings four bytes a slot, least significant first.
 * Serialize writes one decimal line per block, and Parse reads that form back, replacing the state
 * only when every block is present and well formed.
 */
#include "sim/device_state.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>
#include <vector>

namespace sim {
namespace {

// These are prefix sums of the block sizes: 176 starts at 0, 177 at 29 and 178 at 46, and the last
// entry equals the total slot count.
constexpr std::array<int, DeviceState::kBlockCount + 1> kBlockOffsets = [] {
  std::array<int, DeviceState::kBlockCount + 1> offsets{};
  for (int i = 0; i < DeviceState::kBlockCount; ++i) {
    offsets[i + 1] = offsets[i] + DeviceState::BlockSize(DeviceState::kFirstBlock + i);
  }
  return offsets;
}();

}  // namespace

DeviceState::DeviceState() = default;

int DeviceState::Offset(int block) {
  if (block < kFirstBlock || block > kLastBlock) return -1;
  return kBlockOffsets[block - kFirstBlock];
}

uint32_t DeviceState::Get(int block, int slot) const {
  // An unknown block has size 0, so this check also rejects it before Offset could return -1.
  if (slot < 0 || slot >= BlockSize(block)) return 0;
  return slots_[Offset(block) + slot];
}

void DeviceState::Set(int block, int slot, uint32_t value) {
  if (slot < 0 || slot >= BlockSize(block)) return;
  slots_[Offset(block) + slot] = value;
}

uint8_t DeviceState::ByteAt(int block, int firstSlot, int index) const {
  // Byte index 5 maps to slot firstSlot + 1 shifted right by 8, the second byte of that slot.
  return static_cast<uint8_t>(Get(block, firstSlot + index / 4) >> (8 * (index % 4)));
}

void DeviceState::SetByteAt(int block, int firstSlot, int index, uint8_t value) {
  const int slot = firstSlot + index / 4;
  const int shift = 8 * (index % 4);
  uint32_t v = Get(block, slot);
  // The read-modify-write keeps the slot's other three bytes; Set silently drops an address
  // outside the block.
  v = (v & ~(0xFFu << shift)) | (uint32_t{value} << shift);
  Set(block, slot, v);
}

std::string DeviceState::Text(int block, int firstSlot, int slotCount) const {
  std::string text;
  for (int i = 0; i < slotCount * 4; ++i) {
    const uint8_t b = ByteAt(block, firstSlot, i);
    if (b == 0) break;
    text.push_back(static_cast<char>(b));
  }
  return text;
}

void DeviceState::SetText(int block, int firstSlot, int slotCount, const std::string& text,
                          bool withNul) {
  // Every byte of the range is written, so old text past the new end becomes zero. With withNul
  // the last byte always stays 0: five slots hold 19 characters, or 20 without.
  const size_t capacity = static_cast<size_t>(slotCount) * 4 - (withNul ? 1 : 0);
  for (int i = 0; i < slotCount * 4; ++i) {
    const uint8_t b = static_cast<size_t>(i) < text.size() && static_cast<size_t>(i) < capacity
                          ? static_cast<uint8_t>(text[i])
                          : 0;
    SetByteAt(block, firstSlot, i, b);
  }
}

std::string DeviceState::CodeId(int entry) const {
  std::string id;
  if (entry < 0 || entry >= kCodeIdEntries) return id;
  for (int i = 0; i < 2; ++i) {
    // Entries are three bytes apart (two characters and a NUL), so entry 41 starts at byte 123 of
    // the 48-slot table.
    const uint8_t b = ByteAt(slots::kPrefixBlock, slots::kCodeIdTable, entry * 3 + i);
    if (b == 0) break;
    id.push_back(static_cast<char>(b));
  }
  return id;
}

void DeviceState::SetCodeId(int entry, const std::string& id) {
  if (entry < 0 || entry >= kCodeIdEntries) return;
  for (int i = 0; i < 3; ++i) {
    const uint8_t b = i < 2 && static_cast<size_t>(i) < id.size() ? static_cast<uint8_t>(id[i]) : 0;
    SetByteAt(slots::kPrefixBlock, slots::kCodeIdTable, entry * 3 + i, b);
  }
}

std::string DeviceState::Serialize() const {
  std::ostringstream out;
  for (int id = kFirstBlock; id <= kLastBlock; ++id) {
    out << id << ':';
    for (int slot = 0; slot < BlockSize(id); ++slot) out << ' ' << Get(id, slot);
    out << '\n';
  }
  return out.str();
}

bool DeviceState::Parse(const std::string& text, std::string* error) {
  // Parsing fills a separate state, so a failure leaves this one untouched.
  DeviceState parsed;
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  std::set<int> seen;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    // Blank lines and '#' lines are skipped but still counted, so line numbers in errors match the
    // text.
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(':');
    int id = 0;
    if (colon == std::string::npos ||
        std::from_chars(line.data(), line.data() + colon, id).ec != std::errc() ||
        BlockSize(id) == 0) {
      return fail("expected \"<block 176..191>: values\"");
    }
    std::istringstream values(line.substr(colon + 1));
    std::vector<uint32_t> slots;
    std::string word;
    while (values >> word) {
      uint32_t v = 0;
      auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
      if (ec != std::errc() || ptr != word.data() + word.size()) return fail("bad value " + word);
      slots.push_back(v);
    }
    if (static_cast<int>(slots.size()) != BlockSize(id)) {
      return fail("block " + std::to_string(id) + " needs " + std::to_string(BlockSize(id)) +
                  " values");
    }
    // A block given twice keeps its later line. seen counts distinct ids, so a duplicate cannot
    // make up for a missing block.
    std::copy(slots.begin(), slots.end(), parsed.slots_.begin() + Offset(id));
    seen.insert(id);
  }
  if (seen.size() != static_cast<size_t>(kBlockCount)) {
    if (error) *error = "only " + std::to_string(seen.size()) + " of 16 blocks present";
    return false;
  }
  *this = std::move(parsed);
  return true;
}

}  // namespace sim
