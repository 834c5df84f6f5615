/*
 * Parses set batches and applies their setting codes to a DeviceState. Split turns the text after
 * the three-letter prefix into 7-digit codes with optional values. A code without a value is
 * matched against kStepRows by its first four digits and a range of its last three. A code with a
 * value is matched first as a code-ID entry, then exactly against kValueRows. ApplySetBatch works
 * on a copy of the state and writes it back only once every code has applied, so a refused batch
 * changes nothing.
 */
#include "sim/set_codes.h"

#include <cstring>
#include <vector>

namespace sim {
namespace {

// A setting code as it arrived: 7 digits, and for a valued setting what followed the '='.
struct SettingCode {
  std::string digits;
  // Set by an '=' after the digits, even when nothing follows it.
  bool hasValue = false;
  std::string value;  // quoted texts without their quotes
  // Tells a quoted value from a bare one; numeric rows refuse quoted values and text rows need
  // them.
  bool quoted = false;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int HexValue(char c) {
  // c | 0x20 lowercases a letter; only valid for characters IsHex accepted.
  return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Splits "QXT0400020;0400030=001;..." into codes. False with *error on a grammar fault.
bool Split(const std::string& text, std::vector<SettingCode>* codes, std::string* error) {
  // The caller has already checked the prefix. Example: "QXT0400020;" yields digits "0400020" with
  // no value.
  size_t i = 3;  // behind "QXT" / "qxt"
  while (i < text.size()) {
    SettingCode code;
    if (i + 7 > text.size()) {
      *error = "incomplete code at " + std::to_string(i);
      return false;
    }
    code.digits = text.substr(i, 7);
    for (char c : code.digits) {
      if (!IsDigit(c)) {
        *error = "code \"" + code.digits + "\" is not 7 digits";
        return false;
      }
    }
    i += 7;
    if (i < text.size() && text[i] == '=') {
      code.hasValue = true;
      ++i;
      // A quoted value may contain ';', and the ';' must follow the closing quote directly.
      if (i < text.size() && text[i] == '"') {
        const size_t close = text.find('"', i + 1);
        if (close == std::string::npos) {
          *error = "unclosed quote after " + code.digits;
          return false;
        }
        code.quoted = true;
        code.value = text.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        // A bare value runs to the next ';'; with none, i reaches the end and the check below
        // refuses the code.
        const size_t semi = text.find(';', i);
        code.value = text.substr(i, semi == std::string::npos ? std::string::npos : semi - i);
        i = semi == std::string::npos ? text.size() : semi;
      }
    }
    // Every code needs its ';', the last one included, so "QXT0400020" is refused.
    if (i >= text.size() || text[i] != ';') {
      *error = "code " + code.digits + " not closed by ';'";
      return false;
    }
    ++i;
    codes->push_back(std::move(code));
  }
  // A bare "QXT" is refused.
  if (codes->empty()) {
    *error = "no setting codes";
    return false;
  }
  return true;
}

// ---- codes without a value -------------------------------------------------------------------

// A family of codes sharing their first four digits, whose last three digits count up from base
// in steps of 10 (the value at digit 6) or 1 (at digit 7): value v = (last3 - base) / step.
enum class Effect {
  kSet,        // slot = v + offset
  kInverted,   // slot = 1 - v
  kCheckPair,  // v 0: check off; 1: check on, transmit off; 2: check and transmit on
  kMapped,     // slot = map[v]
};

// One family of valueless codes: the value range [base, base + max*step] of the last three digits
// and the DeviceState block and slot it writes.
struct StepRow {
  const char* head;  // digits 1-4
  int base;          // digits 5-7 of the value 0
  int step;          // 10 or 1
  int max;           // largest value
  int block;
  int slot;
  Effect effect = Effect::kSet;
  int slot2 = -1;  // transmit slot of a check pair
  int offset = 0;  // kSet: added to v
  const int* map = nullptr;
};

// Indexed by the value of the 0100 codes: "0100030" gives v 3 and 9600 baud.
constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
// Digit 6 of "11000d0;" by interface type: RS232 0, DataPipe 1, HID-KBW 2, COM emulation 6,
// Bluetooth 4, HID-POS 8. Index = digit, value = type, -1 = no such type.
constexpr int kInterfaceByDigit[] = {0, 1, 2, -1, 4, -1, 3, -1, 5};
// Indexed by the value of "1103050".."1103052": "1103051" gives 20.
constexpr int kStrokeDelays[] = {0, 20, 40};

// Enable/disable of a symbology: "<head>010;" off, "<head>020;" on.
#define ENABLE(head, block, slot) \
  { head, 10, 10, 1, block, slot }
// Check and transmit pair: "<head>050;" / "060;" / "070;".
#define CHECK_PAIR(head, block, check, transmit) \
  { head, 50, 10, 2, block, check, Effect::kCheckPair, transmit }

// Searched in order, and the first row whose head and value range match wins. Rows sharing a head
// cover disjoint ranges: for 0405, 10-20 enable, 50-70 check pair, 80-100 ITF-14, 110-130 ITF-6,
// 140-150. ENABLE gives base 10, step 10 and max 1, so "0400010" writes 0 and "0400020" writes 1.
// An offset shifts the stored value: "0102000" stores 1, and "0103030" stores 8.
const StepRow kStepRows[] = {
    // 1D symbologies, area 04
    ENABLE("0400", 179, 0),
    {"0400", 130, 10, 1, 179, 2},
    {"0400", 80, 10, 1, 179, 3},
    {"0400", 150, 10, 1, 179, 6, Effect::kInverted},
    ENABLE("0401", 176, 5),
    {"0401", 30, 10, 1, 176, 6},
    {"0401", 50, 10, 1, 176, 7},
    {"0401", 70, 10, 1, 176, 8},
    {"0401", 90, 10, 1, 176, 10},
    ENABLE("0402", 176, 0),
    {"0402", 30, 10, 1, 176, 1},
    {"0402", 50, 10, 1, 176, 2},
    {"0402", 70, 10, 1, 176, 3},
    ENABLE("0403", 176, 17),
    {"0403", 30, 10, 1, 176, 18},
    {"0403", 50, 10, 1, 176, 19},
    {"0403", 70, 10, 1, 176, 20},
    {"0403", 90, 10, 1, 176, 22},
    {"0403", 110, 10, 1, 176, 23},
    ENABLE("0404", 176, 11),
    {"0404", 30, 10, 1, 176, 12},
    {"0404", 50, 10, 1, 176, 13},
    {"0404", 70, 10, 1, 176, 14},
    {"0404", 90, 10, 1, 176, 16},
    ENABLE("0405", 180, 0),
    CHECK_PAIR("0405", 180, 1, 2),
    {"0405", 80, 10, 2, 180, 7, Effect::kCheckPair, 8},    // ITF-14 off / on / on with check
    {"0405", 110, 10, 2, 180, 9, Effect::kCheckPair, 10},  // ITF-6 likewise
    {"0405", 140, 10, 1, 180, 3},
    ENABLE("0408", 178, 0),
    CHECK_PAIR("0408", 178, 1, 2),
    {"0408", 80, 10, 1, 178, 4},
    {"0408", 100, 10, 1, 178, 3},
    ENABLE("0409", 178, 12),
    CHECK_PAIR("0409", 178, 13, 14),
    {"0409", 80, 10, 1, 178, 15},
    {"0409", 100, 10, 1, 178, 16},
    {"0409", 120, 10, 1, 178, 17},
    ENABLE("0410", 178, 7),
    CHECK_PAIR("0410", 178, 8, 9),
    ENABLE("0411", 178, 20),
    {"0411", 50, 10, 1, 178, 21},
    ENABLE("0412", 179, 7),
    ENABLE("0413", 177, 0),
    {"0413", 50, 10, 1, 177, 1},
    ENABLE("0414", 181, 0),
    {"0414", 30, 10, 1, 181, 1},
    ENABLE("0415", 177, 2),
    {"0415", 50, 10, 5, 177, 4},
    {"0415", 110, 10, 1, 177, 3},
    ENABLE("0416", 176, 24),
    {"0416", 30, 10, 1, 176, 25},
    ENABLE("0417", 180, 26),
    CHECK_PAIR("0417", 180, 27, 28),
    ENABLE("0418", 180, 11),
    CHECK_PAIR("0418", 180, 12, 13),
    ENABLE("0419", 177, 7),
    CHECK_PAIR("0419", 177, 9, 8),
    ENABLE("0420", 177, 12),
    {"0420", 50, 10, 3, 177, 14},
    {"0420", 90, 10, 1, 177, 13},
    // 2D symbologies, area 05
    ENABLE("0501", 182, 15),
    {"0501", 70, 10, 2, 182, 16},
    {"0501", 320, 1, 2, 182, 17},
    {"0501", 330, 1, 1, 182, 18},
    ENABLE("0502", 182, 9),
    {"0502", 70, 10, 2, 182, 10},
    ENABLE("0503", 182, 34),
    ENABLE("0504", 182, 23),
    {"0504", 70, 10, 2, 182, 24},
    {"0504", 320, 1, 2, 182, 25},
    {"0504", 50, 10, 1, 182, 26},
    {"0504", 120, 10, 1, 182, 27},
    {"0504", 330, 1, 1, 182, 28},
    {"0504", 100, 10, 1, 182, 29},
    ENABLE("0505", 182, 39),
    ENABLE("0508", 182, 4),
    ENABLE("0510", 182, 0),
    // OCR
    ENABLE("0600", 183, 0),
    // System
    {"0002", 0, 10, 1, 190, 0},
    {"0007", 0, 10, 1, 189, 0},
    // Data formatting
    {"0317", 0, 10, 5, 185, 0},
    {"0307", 0, 10, 1, 185, 10},
    {"0308", 0, 10, 3, 185, 1},
    {"0305", 0, 10, 1, 185, 2},
    {"0306", 0, 10, 1, 184, 0},
    {"0309", 0, 10, 1, 186, 0},
    // Reading mode and timing
    {"0302", 0, 10, 3, 187, 0},
    {"0312", 0, 10, 3, 187, 3},
    {"0313", 20, 10, 1, 187, 7},
    {"0201", 0, 10, 3, 187, 2},
    {"0200", 0, 10, 3, 187, 1},
    {"1216", 0, 10, 1, 187, 8},
    // Serial communication and interface
    {"0100", 0, 10, 8, 188, 1, Effect::kMapped, -1, 0, kBaudRates},
    {"0101", 0, 10, 4, 188, 3},
    {"0102", 0, 10, 1, 188, 4, Effect::kSet, -1, 1},
    {"0103", 0, 10, 3, 188, 2, Effect::kSet, -1, 5},
    {"1100", 0, 10, 8, 188, 0, Effect::kMapped, -1, 0, kInterfaceByDigit},
    {"1105", 20, 1, 1, 188, 27},
    {"1103", 10, 10, 1, 188, 8},
    {"1103", 30, 1, 1, 188, 7},
    {"1103", 40, 1, 2, 188, 12},
    {"1103", 50, 1, 2, 188, 6, Effect::kMapped, -1, 0, kStrokeDelays},
    {"1103", 60, 1, 1, 188, 11},
    {"1103", 110, 10, 1, 188, 9},
    {"1103", 130, 10, 1, 188, 10},
};

#undef ENABLE
#undef CHECK_PAIR

bool ApplyStep(const SettingCode& code, DeviceState* s) {
  // Example: "0400130" gives 130; the row with base 130 gives v 0 and writes 0 to block 179, slot
  // 2.
  const int last3 = std::stoi(code.digits.substr(4, 3));
  for (const auto& row : kStepRows) {
    if (code.digits.compare(0, 4, row.head) != 0) continue;
    const int delta = last3 - row.base;
    // A head that matches with the value out of range or off the step moves on to later rows.
    // Without any match the code is not understood.
    if (delta < 0 || delta % row.step != 0 || delta / row.step > row.max) continue;
    const int v = delta / row.step;
    switch (row.effect) {
      case Effect::kSet:
        s->Set(row.block, row.slot, static_cast<uint32_t>(v + row.offset));
        break;
      case Effect::kInverted:
        // "0400150" writes 1 and "0400160" writes 0.
        s->Set(row.block, row.slot, static_cast<uint32_t>(1 - v));
        break;
      case Effect::kCheckPair:
        // Without a check there is no check character to transmit either.
        s->Set(row.block, row.slot, v > 0 ? 1 : 0);
        s->Set(row.block, row.slot2, v == 2 ? 1 : 0);
        break;
      case Effect::kMapped:
        // A -1 entry refuses the code at once, without trying later rows: "1100030" is refused.
        if (row.map[v] < 0) return false;
        s->Set(row.block, row.slot, static_cast<uint32_t>(row.map[v]));
        break;
    }
    return true;
  }
  return false;
}

// ---- codes with a value ----------------------------------------------------------------------

enum class ValueForm { kDigits, kHexByte, kQuoted };

enum class Target {
  kSlot,             // slot = number
  kText,             // text slots + length slot
  kSensitivity,      // 187[3] = 4 and 187[4] = number
  kFixedLengthAdd,   // ITF fixed-length set: add length
  kFixedLengthDrop,  // ITF fixed-length set: remove length
  kTerminators,      // 186[1], [2], count [3]
};

// One valued code, matched by all seven digits. width is the exact digit count of a number, or the
// longest allowed text; min and max bound a number.
struct ValueRow {
  const char* code;
  ValueForm form;
  int width;  // digits, or the longest text
  uint32_t min, max;
  int block, slot;
  Target target = Target::kSlot;
  int slotCount = 0;    // kText: slots of the text
  int lengthSlot = -1;  // kText: slot holding its length
};

// Minimum and maximum length codes of a 1D symbology, three digits each: "0400030=004;" writes 4
// to block 179, slot 4.
#define LENGTHS_1D(item, block, minSlot, maxSlot)                     \
  {"04" item "030", ValueForm::kDigits, 3, 0, 999, block, minSlot}, { \
    "04" item "040", ValueForm::kDigits, 3, 0, 999, block, maxSlot    \
  }
// The 2D length codes, five digits each, all in block 182.
#define LENGTHS_2D(item, minSlot, maxSlot)                            \
  {"05" item "030", ValueForm::kDigits, 5, 0, 99999, 182, minSlot}, { \
    "05" item "040", ValueForm::kDigits, 5, 0, 99999, 182, maxSlot    \
  }

const ValueRow kValueRows[] = {
    LENGTHS_1D("00", 179, 4, 5),
    LENGTHS_1D("05", 180, 5, 6),
    LENGTHS_1D("08", 178, 5, 6),
    LENGTHS_1D("09", 178, 18, 19),
    LENGTHS_1D("10", 178, 10, 11),
    LENGTHS_1D("11", 178, 22, 23),
    LENGTHS_1D("15", 177, 5, 6),
    LENGTHS_1D("17", 180, 29, 30),
    LENGTHS_1D("18", 180, 14, 15),
    LENGTHS_1D("19", 177, 10, 11),
    LENGTHS_1D("20", 177, 15, 16),
    LENGTHS_2D("01", 19, 20),
    LENGTHS_2D("02", 11, 12),
    LENGTHS_2D("03", 35, 36),
    LENGTHS_2D("04", 30, 31),
    LENGTHS_2D("05", 40, 41),
    LENGTHS_2D("08", 5, 6),
    {"0405170", ValueForm::kHexByte, 2, 2, 64, 180, 4, Target::kFixedLengthAdd},
    {"0405160", ValueForm::kHexByte, 2, 2, 64, 180, 4, Target::kFixedLengthDrop},
    {"0300000", ValueForm::kQuoted, 19, 0, 0, 185, 3, Target::kText, 5, 9},
    {"0301000", ValueForm::kQuoted, 23, 0, 0, 184, 1, Target::kText, 6, 7},
    {"0310000", ValueForm::kQuoted, 2, 0, 0, 186, 1, Target::kTerminators},
    {"0312040", ValueForm::kDigits, 2, 1, 20, 187, 4, Target::kSensitivity},
    {"0313000", ValueForm::kDigits, 7, 0, 3600000, 187, 5},
    {"0313010", ValueForm::kDigits, 7, 0, 3600000, 187, 6},
    {"1216020", ValueForm::kDigits, 4, 0, 3000, 187, 9},
    {"1103000", ValueForm::kDigits, 2, 0, 99, 188, 5},
    {"1105010", ValueForm::kQuoted, 23, 0, 0, 188, 13, Target::kText, 6, 19},
    {"1105022", ValueForm::kQuoted, 23, 0, 0, 188, 20, Target::kText, 6, 26},
};

#undef LENGTHS_1D
#undef LENGTHS_2D

bool ParseNumber(const SettingCode& code, const ValueRow& row, uint32_t* number) {
  const std::string& v = code.value;
  // A quoted value never passes as a number.
  if (code.quoted) return false;
  if (row.form == ValueForm::kHexByte) {
    // Needs exactly "0x" with a lowercase x and two hex digits of either case: "0x0E" gives 14.
    if (v.size() != 4 || v[0] != '0' || v[1] != 'x' || !IsHex(v[2]) || !IsHex(v[3])) return false;
    *number = static_cast<uint32_t>(HexValue(v[2]) * 16 + HexValue(v[3]));
  } else {
    // The digit count must equal width exactly: a three-digit row takes "004" but not "4". At most
    // seven digits, so n cannot overflow.
    if (static_cast<int>(v.size()) != row.width) return false;
    uint32_t n = 0;
    for (char c : v) {
      if (!IsDigit(c)) return false;
      n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    *number = n;
  }
  // A number out of [min, max] refuses the code.
  return *number >= row.min && *number <= row.max;
}

// Code-ID table entries: "0004ii0" for the 1D entries 0..31, "00050d0" for the 2D ones 32..41.
int CodeIdEntry(const std::string& digits) {
  // "0004ii0": digits 5-6 give the entry, and above 31 the code is refused. "0004310" is entry 31.
  if (digits.compare(0, 4, "0004") == 0 && digits[6] == '0') {
    const int i = std::stoi(digits.substr(4, 2));
    return i <= 31 ? i : -1;
  }
  // Digit 6 adds to 32: "0005030" is entry 35, so the range is 32..41.
  if (digits.compare(0, 5, "00050") == 0 && digits[6] == '0') return 32 + (digits[5] - '0');
  return -1;
}

bool ApplyValue(const SettingCode& code, DeviceState* s) {
  const int entry = CodeIdEntry(code.digits);
  if (entry >= 0) {
    // A code-ID takes only a quoted value of at most two characters; an empty one is accepted.
    if (!code.quoted || code.value.size() > 2) return false;
    s->SetCodeId(entry, code.value);
    return true;
  }
  for (const auto& row : kValueRows) {
    if (code.digits != row.code) continue;
    if (row.form == ValueForm::kQuoted) {
      if (!code.quoted || static_cast<int>(code.value.size()) > row.width) return false;
      if (row.target == Target::kTerminators) {
        const std::string& t = code.value;
        // Example: "AB" writes 'A' to slot 1, 'B' to slot 2 and 2 to slot 3. An empty text zeroes
        // all three.
        s->Set(186, 1, t.size() > 0 ? static_cast<uint8_t>(t[0]) : 0);
        s->Set(186, 2, t.size() > 1 ? static_cast<uint8_t>(t[1]) : 0);
        s->Set(186, 3, static_cast<uint32_t>(t.size()));
      } else {
        s->SetText(row.block, row.slot, row.slotCount, code.value, true);
        // The text's length goes to its own slot next to the text.
        s->Set(row.block, row.lengthSlot, static_cast<uint32_t>(code.value.size()));
      }
      return true;
    }
    uint32_t n = 0;
    if (!ParseNumber(code, row, &n)) return false;
    switch (row.target) {
      case Target::kSensitivity:
        // Slot 3 is also what the valueless 0312 codes set (0..3), so a numeric sensitivity
        // selects the fourth choice.
        s->Set(187, 3, 4);
        s->Set(187, 4, n);
        break;
      case Target::kFixedLengthAdd:
      case Target::kFixedLengthDrop: {
        if (n % 2 != 0) return false;  // only even lengths 2..64 exist
        // Lengths 2..64 map to bits 0..31: 14 is bit 6. The other bits keep their current state,
        // so the change builds on the state as it stands.
        const uint32_t bit = 1u << ((n - 2) / 2);
        const uint32_t set = s->Get(row.block, row.slot);
        s->Set(row.block, row.slot,
               row.target == Target::kFixedLengthAdd ? (set | bit) : (set & ~bit));
        break;
      }
      default:
        s->Set(row.block, row.slot, n);
        break;
    }
    return true;
  }
  return false;
}

// Codes of area 01 (serial) and 11 (interface).
bool IsInterfaceCode(const std::string& digits) {
  return digits.compare(0, 2, "01") == 0 || digits.compare(0, 2, "11") == 0;
}

}  // namespace

BatchResult ApplySetBatch(const std::string& text, DeviceState* state,
                          const std::set<std::string>& forget) {
  BatchResult result;
  // Only the all-uppercase or all-lowercase prefix is accepted.
  if (text.size() < 3 || (text.compare(0, 3, "QXT") != 0 && text.compare(0, 3, "qxt") != 0)) {
    result.error = "not a set batch";
    return result;
  }
  std::vector<SettingCode> codes;
  if (!Split(text, &codes, &result.error)) return result;
  DeviceState changed = *state;
  for (const auto& code : codes) {
    // A forgotten code is applied to a throwaway copy of the current working state, so it is still
    // checked and can still refuse the batch.
    DeviceState scratch = changed;
    bool forgotten = false;
    for (const std::string& prefix : forget)
      forgotten = forgotten || code.digits.starts_with(prefix);
    DeviceState* target = forgotten ? &scratch : &changed;
    const bool applied = code.hasValue ? ApplyValue(code, target) : ApplyStep(code, target);
    // The first code not understood ends the batch with *state untouched, naming the code and its
    // value.
    if (!applied) {
      result.error =
          "code " + code.digits + (code.hasValue ? "=" + code.value : "") + " not understood";
      return result;
    }
    // Set for a forgotten code of these areas as well, since the check only needs the code to be
    // understood.
    if (IsInterfaceCode(code.digits)) result.interfaceChanged = true;
  }
  *state = changed;
  result.accepted = true;
  return result;
}

}  // namespace sim
