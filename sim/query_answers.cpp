/*
 * Builds the answer payload for each query the device knows, reading values from DeviceState by
 * block and slot. AnswerQuery first matches whole query texts, then reads a letter plus a
 * two-digit index through IndexOf and hands letters 8, A, C, D and H to their builders. Numbers
 * take fixed shapes: Digit gives one clamped decimal character, Digits a zero-padded field, Hex4
 * four upper-case hex digits and LittleEndian32 four raw bytes. An unknown query or index yields
 * no answer rather than an empty one.
 */
#include "sim/query_answers.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace sim {
namespace {

using Bits = std::vector<std::pair<int, std::pair<int, int>>>;  // bit -> (block, slot)

// Serial rates by the index in the low nibble of the "0" answer.
constexpr int kBaudTable[] = {1200,  2400,  4800,   9600,   14400,  19200,
                              38400, 57600, 115200, 230400, 460800, 921600};

std::string LittleEndian32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// Zero-pads to width, then keeps the first width characters (at most 10): Digits(7, 4) is "0007",
// while 12345 at width 2 keeps its leading "12".
std::string Digits(uint32_t value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*u", width, value);
  return std::string(buf).substr(0, static_cast<size_t>(width) > 10 ? 10 : width);
}

std::string Hex4(uint32_t value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", value > 0xFFFF ? 0xFFFFu : value);
  return buf;
}

char Digit(uint32_t v) {
  return static_cast<char>('0' + (v > 9 ? 9 : v));
}

// Sets bit b when the slot paired with b is non-zero; with only (179, 0) set, the 1D mask is 1 <<
// 2 = 0x4.
uint32_t Mask(const DeviceState& s, const Bits& bits) {
  uint32_t m = 0;
  for (const auto& [bit, where] : bits) {
    if (s.Get(where.first, where.second)) m |= 1u << bit;
  }
  return m;
}

// Enable flags behind the bits of the "2" answer (1D) and the "3" answer (2D).
const Bits k1DEnableBits = {{2, {179, 0}},   {3, {179, 7}},   {4, {176, 5}},   {5, {176, 0}},
                            {6, {176, 17}},  {7, {176, 11}},  {8, {180, 0}},   {9, {180, 7}},
                            {10, {180, 9}},  {13, {178, 0}},  {15, {178, 12}}, {17, {178, 7}},
                            {18, {178, 20}}, {24, {176, 24}}, {25, {180, 26}}, {26, {180, 11}},
                            {27, {177, 7}},  {28, {177, 2}},  {29, {177, 12}}, {30, {181, 0}},
                            {31, {177, 0}}};
const Bits k2DEnableBits = {{0, {182, 15}}, {1, {182, 9}}, {2, {182, 34}}, {3, {182, 23}},
                            {4, {182, 39}}, {7, {182, 4}}, {9, {182, 0}}};

// Reads the characters at at and at+1 as a decimal index, or -1 when the text is too short or
// either is not a digit; "C050" at 1 gives 5.
int IndexOf(const std::string& query, size_t at) {
  if (query.size() < at + 2) return -1;
  const char a = query[at], b = query[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

std::string SerialSettings(const DeviceState& s) {
  const uint32_t baud = s.Get(188, 1);
  int index = 3;
  // Scans the whole table; a baud not in it leaves index 3, the 9600 entry.
  for (int i = 0; i < 12; ++i) {
    if (static_cast<uint32_t>(kBaudTable[i]) == baud) index = i;
  }
  // Values below 5 fall back to code 3; 8 becomes 3 and 7 becomes 2.
  const uint32_t dataCode = s.Get(188, 2) >= 5 ? s.Get(188, 2) - 5 : 3;
  const uint32_t parity = s.Get(188, 3) & 3;
  const bool twoStop = s.Get(188, 4) == 2;
  const auto b3 = static_cast<char>((dataCode >> 1) & 1);
  // With 9600 baud, (188, 2) = 8, parity 0 and one stop bit, dataCode is 3, so b3 is 1 and b4 is 3
  // | 0x80 = 0x83.
  const auto b4 =
      static_cast<char>(index | (parity << 4) | (twoStop ? 0x40 : 0) | ((dataCode & 1) << 7));
  return std::string("0\0\0", 3) + b3 + b4;
}

std::string PrefixAndSuffix(const DeviceState& s) {
  using namespace slots;
  const std::string prefix = s.Text(kPrefixBlock, kPrefixText, kPrefixTextSlots);
  const std::string suffix = s.Text(kSuffixBlock, kSuffixText, kSuffixTextSlots);
  // Layout: '7', the (185, 2) byte, the prefix length as one raw byte, the prefix, the (184, 0)
  // byte, the suffix length byte and the suffix.
  std::string p = "7";
  p += static_cast<char>(s.Get(185, 2));
  p += static_cast<char>(prefix.size());
  p += prefix;
  p += static_cast<char>(s.Get(184, 0));
  p += static_cast<char>(suffix.size());
  p += suffix;
  return p;
}

// Maximum and minimum length slots by "A" index.
std::optional<std::pair<std::pair<int, int>, int>> LengthPair(int index) {
  struct Row {
    int index, block, maxSlot, minSlot;
  };
  // Each row maps an "A" index to a block with its maximum and minimum slots; index 2 answers from
  // (179, 5) and (179, 4).
  static constexpr Row kRows[] = {
      {2, 179, 5, 4},    {8, 180, 6, 5},    {13, 178, 6, 5},   {15, 178, 19, 18}, {17, 178, 11, 10},
      {18, 178, 23, 22}, {25, 180, 30, 29}, {26, 180, 15, 14}, {27, 177, 11, 10}, {28, 177, 6, 5},
      {29, 177, 16, 15}, {32, 182, 20, 19}, {33, 182, 12, 11}, {34, 182, 36, 35}, {35, 182, 31, 30},
      {36, 182, 41, 40}, {39, 182, 6, 5},   {41, 182, 2, 1}};
  for (const auto& r : kRows) {
    if (r.index == index) return std::make_pair(std::make_pair(r.block, r.maxSlot), r.minSlot);
  }
  return std::nullopt;
}

uint8_t Bit(const DeviceState& s, int block, int slot, int bit) {
  return s.Get(block, slot) ? static_cast<uint8_t>(1u << bit) : 0;
}

// Clamps the mode to 0..2 and moves it to bits 1-2, giving 0, 2 or 4, so it can share a byte with
// a flag in bit 0.
uint8_t AddendaMode(const DeviceState& s, int block, int slot) {
  const uint32_t mode = s.Get(block, slot);
  return static_cast<uint8_t>((mode > 2 ? 2 : mode) << 1);
}

// The option bytes of a "C" answer after the index digits, by index; none for an unknown index.
std::optional<std::string> Options(const DeviceState& s, int index) {
  auto b5b6 = [](uint8_t b5, uint8_t b6) {
    return std::string("\0\0", 2) + static_cast<char>(b5) + static_cast<char>(b6);
  };
  switch (index) {
    case 0:
      return b5b6(0, Bit(s, 190, 0, 0));
    case 2:
      return b5b6(0, Bit(s, 179, 3, 2));
    case 4:
      return b5b6(Bit(s, 176, 10, 0) | AddendaMode(s, 176, 9),
                  Bit(s, 176, 6, 0) | Bit(s, 176, 7, 1) | Bit(s, 176, 8, 2));
    case 5:
      return b5b6(AddendaMode(s, 176, 4),
                  Bit(s, 176, 1, 0) | Bit(s, 176, 2, 1) | Bit(s, 176, 3, 2));
    case 6:
      return b5b6(
          Bit(s, 176, 23, 0) | AddendaMode(s, 176, 21),
          Bit(s, 176, 18, 0) | Bit(s, 176, 19, 1) | Bit(s, 176, 20, 2) | Bit(s, 176, 22, 3));
    case 7:
      return b5b6(AddendaMode(s, 176, 15), Bit(s, 176, 12, 0) | Bit(s, 176, 13, 1) |
                                               Bit(s, 176, 14, 2) | Bit(s, 176, 16, 3));
    case 8:
      // Index 8 appends a zero byte and the (180, 4) value as four little-endian bytes, nine bytes
      // in all.
      return b5b6(Bit(s, 180, 3, 0),
                  Bit(s, 180, 1, 0) | Bit(s, 180, 2, 1) | Bit(s, 180, 8, 2) | Bit(s, 180, 10, 3)) +
             std::string(1, '\0') + LittleEndian32(s.Get(180, 4));
    case 13:
      return b5b6(0, Bit(s, 178, 1, 0) | Bit(s, 178, 2, 1) | Bit(s, 178, 4, 2) | Bit(s, 178, 3, 3));
    case 15:
      return b5b6(Bit(s, 178, 16, 0) | Bit(s, 178, 17, 1),
                  Bit(s, 178, 13, 0) | Bit(s, 178, 14, 1) | Bit(s, 178, 15, 2));
    case 17:
      return b5b6(0, Bit(s, 178, 8, 0) | Bit(s, 178, 9, 1));
    case 18:
      return b5b6(0, Bit(s, 178, 21, 0));
    case 24:
      return b5b6(0, Bit(s, 176, 25, 0));
    case 25:
      return b5b6(0, Bit(s, 180, 27, 0) | Bit(s, 180, 28, 1));
    case 26:
      return b5b6(0, Bit(s, 180, 12, 0) | Bit(s, 180, 13, 1));
    case 27:
      return b5b6(0, Bit(s, 177, 9, 0) | Bit(s, 177, 8, 1));
    case 28:
      return b5b6(0, static_cast<uint8_t>((s.Get(177, 4) & 7) | Bit(s, 177, 3, 3)));
    case 29:
      return b5b6(0, static_cast<uint8_t>((s.Get(177, 14) & 3) | Bit(s, 177, 13, 2)));
    case 30:
      return b5b6(0, static_cast<uint8_t>(Digit(s.Get(181, 1))));
    case 31:
      return b5b6(0, static_cast<uint8_t>(Digit(s.Get(177, 1))));
    // Indexes 32, 33 and 35 answer with decimal digit characters only, without the two leading
    // zero bytes.
    case 32:
      return std::string{Digit(s.Get(182, 16)), Digit(s.Get(182, 17)), Digit(s.Get(182, 18))};
    case 33:
      return std::string{Digit(s.Get(182, 10))};
    case 35:
      // The fifth character is inverted: '0' when (182, 29) is set, '1' when it is clear.
      return std::string{Digit(s.Get(182, 24)), Digit(s.Get(182, 25)),      Digit(s.Get(182, 28)),
                         Digit(s.Get(182, 26)), s.Get(182, 29) ? '0' : '1', Digit(s.Get(182, 27))};
    // Known indexes without options answer four zero bytes, while unknown ones get no answer.
    case 34:
    case 36:
    case 39:
    case 41:
      return b5b6(0, 0);
    default:
      return std::nullopt;
  }
}

// Only four exact D texts are known; D030 with (187, 5) = 42 gives "D03000000042".
std::optional<std::string> ReadModeAnswer(const DeviceState& s, const std::string& query) {
  if (query == "D000") return std::string("D00") + Digit(s.Get(187, 0));
  // Byte 3 carries the sensitivity level, bytes 4-5 the programmed value.
  if (query == "D020") return std::string("D02") + Digit(s.Get(187, 3)) + Digits(s.Get(187, 4), 2);
  if (query == "D030") return std::string("D0300") + Digits(s.Get(187, 5), 7);
  if (query == "D031") return std::string("D031") + Digit(s.Get(187, 7)) + Digits(s.Get(187, 6), 7);
  return std::nullopt;
}

// Index 0 adds one digit from info slot 0 and index 1 only repeats the header; indexes 2 to 6
// choose the first slot of a text.
std::optional<std::string> InfoAnswer(const DeviceState& s, int index) {
  using namespace slots;
  std::string head = std::string("H") + Digits(static_cast<uint32_t>(index), 2);
  int first = -1;
  switch (index) {
    case 0:
      return head + Digit(s.Get(kInfoBlock, 0));
    case 1:
      return head;
    case 2:
      first = kEsn;
      break;
    case 3:
      first = kSerialNumber;
      break;
    case 4:
      first = kManufactureDate;
      break;
    case 5:
      first = kExtra1;
      break;
    case 6:
      first = kExtra2;
      break;
    default:
      return std::nullopt;
  }
  // The text follows a two-digit length: serial number "12345" gives "H030512345".
  const std::string text = s.Text(kInfoBlock, first, kInfoStringSlots);
  return head + Digits(static_cast<uint32_t>(text.size()), 2) + text;
}

}  // namespace

// Whole-text queries are tried before indexed ones, so "L00" never reaches the letter switch.
std::optional<std::string> AnswerQuery(const DeviceState& s, const std::string& q) {
  using namespace slots;
  if (q == "0") return SerialSettings(s);
  if (q == "2") return "2" + LittleEndian32(Mask(s, k1DEnableBits));
  if (q == "3") return "3" + LittleEndian32(Mask(s, k2DEnableBits));
  if (q == "5") {
    // Bits 2-3 carry (187, 1) and bits 0-1 carry (187, 2), each masked to two bits.
    const auto b4 = static_cast<char>(((s.Get(187, 1) & 3) << 2) | (s.Get(187, 2) & 3));
    return std::string("5\0\0\0", 4) + b4;
  }
  if (q == "6") return "6" + LittleEndian32(s.Get(182, 3) + 1);
  if (q == "7") return PrefixAndSuffix(s);
  if (q == "9") return std::string("9") + Digit(s.Get(185, 1));
  // The bytes come from slots 0, 3, 1 and 2 in that order.
  if (q == "@") {
    return std::string("@") + static_cast<char>(s.Get(186, 0)) + static_cast<char>(s.Get(186, 3)) +
           static_cast<char>(s.Get(186, 1)) + static_cast<char>(s.Get(186, 2));
  }
  if (q == "B") return std::string("B") + Digit(s.Get(185, 0));
  if (q == "F") return std::string("F");
  if (q == "G") return "G" + s.Text(kInfoBlock, kVersionText, kVersionTextSlots);
  if (q == "I") return "I" + LittleEndian32(s.Get(183, 0) & 1);
  if (q == "M") return std::string("M") + Digit(s.Get(187, 8)) + Digits(s.Get(187, 9), 4);
  if (q == "L00") {
    static constexpr int kSizes[3][2] = {{640, 480}, {752, 480}, {1280, 1024}};
    // Sensor codes above 2 answer as code 0; code 1 gives "L0007520480".
    const uint32_t c = s.Get(191, 0) > 2 ? 0 : s.Get(191, 0);
    return "L00" + Digits(kSizes[c][0], 4) + Digits(kSizes[c][1], 4);
  }
  const int index = IndexOf(q, 1);
  if (index < 0) return std::nullopt;
  switch (q[0]) {
    case '8': {
      // Only three-character queries with an index below the entry count; the answer ends with
      // that entry's Code ID.
      if (q.size() != 3 || index >= DeviceState::kCodeIdEntries) return std::nullopt;
      // Byte 1 is the Code ID prefix flag as a byte 0 or 1, not a digit.
      return std::string("8") + static_cast<char>(s.Get(185, 10) ? 1 : 0) + q.substr(1, 2) +
             s.CodeId(index);
    }
    case 'A': {
      // Indexes up to 41 without a length row answer eight '0' characters.
      if (q.size() != 3 || index > 41) return std::nullopt;
      std::string p = "A" + q.substr(1, 2);
      if (auto pair = LengthPair(index)) {
        const auto [maxWhere, minSlot] = *pair;
        return p + Hex4(s.Get(maxWhere.first, maxWhere.second)) +
               Hex4(s.Get(maxWhere.first, minSlot));
      }
      return p + "00000000";
    }
    case 'C': {
      // Four characters ending in '0'; an index without option bytes gets no answer.
      if (q.size() != 4 || q[3] != '0') return std::nullopt;
      auto options = Options(s, index);
      if (!options) return std::nullopt;
      return "C" + q.substr(1, 2) + *options;
    }
    case 'D':
      return ReadModeAnswer(s, q);
    case 'H':
      if (q.size() != 4 || q[3] != '0') return std::nullopt;
      return InfoAnswer(s, index);
    default:
      return std::nullopt;
  }
}

}  // namespace sim
