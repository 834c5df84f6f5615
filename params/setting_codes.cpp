/*
 * Turns parameter changes into the device's setting codes. NeedsSending decides from each
 * definition's rule which slots must differ from their as-read copies. AppendSettingCodes renders
 * the value through the rule's encoding. CollectChanges walks SendOrder and routes each parameter
 * to the set batch, the interface batch or the framed-set list. A value with no code goes to
 * unsendable. Codes that would exceed their batch's capacity set overflow and are left out, while
 * later, shorter ones may still fit.
 */
#include "params/setting_codes.h"

#include <cstdio>

namespace params {
namespace {

// The code with `add` added to the digit at 1-based `digit`; false when it leaves '0'..'9'.
bool CodeWithDigit(const char* code, int digit, long add, std::string& out) {
  std::string c(code);
  if (digit < 1 || digit > static_cast<int>(c.size())) return false;
  // For example, a digit '0' with add 3 becomes '3'; add 12 gives 12, outside 0..9, and nothing is
  // appended.
  const long v = (c[digit - 1] - '0') + add;
  if (v < 0 || v > 9) return false;
  c[digit - 1] = static_cast<char>('0' + v);
  out += c;
  return true;
}

// The code with `add` added to its setting number (digits 5..7): the check pairs of ITF-14 and
// ITF-6 run over a tens boundary ("0405080;", "0405090;", "0405100;").
bool CodeWithSetting(const char* code, int add, std::string& out) {
  std::string c(code);
  // Following the note above, setting 080 plus 10 gives "0405090;" and plus 20 gives "0405100;".
  const int setting = std::stoi(c.substr(4, 3)) + add;
  if (setting < 0 || setting > 999) return false;
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03d", setting);
  c.replace(4, 3, digits);
  out += c;
  return true;
}

bool Decimal(const char* code, uint32_t value, int width, std::string& out) {
  char digits[16];
  // A value with more digits than width comes out longer, e.g. width 2 and value 123 give "123",
  // so it is rejected rather than truncated.
  std::snprintf(digits, sizeof digits, "%0*u", width, value);
  if (static_cast<int>(std::string(digits).size()) != width) return false;
  out += code;
  out += '=';
  out += digits;
  out += ';';
  return true;
}

void Quoted(const char* code, const std::string& text, std::string& out) {
  out += code;
  out += "=\"";
  out += text;
  out += "\";";
}

bool SlotChanged(const ParameterStore& s, int block, int slot) {
  return s.Block(block)[slot] != s.AsRead(block)[slot];
}

constexpr int kCodeIdFieldOffset = 11 * 4;

int CodeIdIndex(const ParamDef& def) {
  // Code-ID entries are 3 bytes each, starting at byte 44 of the block, so byte offset 50 gives
  // index 2.
  return (def.byteOffset - kCodeIdFieldOffset) / 3;
}

int InterfaceDigit(uint32_t type) {
  // Types 0 to 5 map to these digits; any larger type gives -1, which makes the value unsendable.
  static constexpr int kDigits[] = {0, 1, 2, 6, 4, 8};
  return type < std::size(kDigits) ? kDigits[type] : -1;
}

int BaudIndex(uint32_t baud) {
  const auto table = BaudCodeTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == baud) return static_cast<int>(i);
  return 3;  // the device's default, 9600
}

int StrokeDelayIndex(uint32_t ms) {
  // Only 0, 20 and 40 ms have codes, as digits 0, 1 and 2; any other delay returns -1.
  switch (ms) {
    case 0:
      return 0;
    case 20:
      return 1;
    case 40:
      return 2;
    default:
      return -1;
  }
}

// The terminator characters, sent with the code of the count row.
struct TerminatorCharRows {
  const ParamDef& first = Row("terminator.first");
  const ParamDef& second = Row("terminator.second");
};
const TerminatorCharRows& TerminatorRows() {
  static const TerminatorCharRows rows;
  return rows;
}

}  // namespace

bool NeedsSending(const ParamDef& def, const ParameterStore& s) {
  const uint32_t* cur = s.Block(def.block);
  switch (def.rule) {
    case Rule::None:
    case Rule::WrittenBy:
      return false;
    case Rule::CheckPair:
      // A check pair is resent whole when either its check slot or its transmit partner changed.
      return SlotChanged(s, def.block, def.slot) || SlotChanged(s, def.block, def.partner);
    case Rule::OnlyWhile:
      // Sent only while the partner slot is non-zero; a change made while it is zero is not sent.
      return SlotChanged(s, def.block, def.slot) && cur[def.partner] != 0;
    case Rule::Code11Check:
      return SlotChanged(s, def.block, def.slot);
    case Rule::Sensitivity:
      // The partner slot matters only in mode 4, because only then is it sent, as a two-digit
      // decimal.
      return SlotChanged(s, def.block, def.slot) ||
             (cur[def.slot] == 4 && SlotChanged(s, def.block, def.partner));
    case Rule::Terminators:
      return SlotChanged(s, def.block, TerminatorRows().first.slot) ||
             SlotChanged(s, def.block, TerminatorRows().second.slot) ||
             SlotChanged(s, def.block, def.slot);
    case Rule::CodeIdEntry:
      // An empty code-ID entry is never sent, even when it changed.
      return s.ParamChanged(def) && !s.GetText(def).empty();
    default:
      return s.ParamChanged(def);
  }
}

bool AppendSettingCodes(const ParamDef& def, const ParameterStore& s, std::string& out) {
  if (!NeedsSending(def, s)) return true;
  const uint32_t* cur = s.Block(def.block);
  const uint32_t v = cur[def.slot];
  switch (def.rule) {
    case Rule::AddAt:
    case Rule::OnlyWhile:
      return CodeWithDigit(def.code, def.digit, long(v) + def.offset, out);
    case Rule::Inverted:
      // Values 0 and 1 put 1 and 0 into digit 6; anything above 1 is unsendable.
      return v <= 1 && CodeWithDigit(def.code, 6, 1 - long(v), out);
    case Rule::OffOn:
      out += v == 0 ? def.code : def.onCode;
      return true;
    case Rule::Decimal:
      return Decimal(def.code, v, def.digit, out);
    case Rule::CheckPair: {
      const uint32_t transmit = cur[def.partner];
      if (v > 1 || transmit > 1) return false;
      // Adds 0 when the check is off, 10 when it is on without transmit, and 20 when it is on with
      // transmit.
      return CodeWithSetting(def.code, v == 0 ? 0 : 10 * (1 + int(transmit)), out);
    }
    case Rule::Code11Check:
      // Value 5 has its own code; values 0 to 4 go into digit 6.
      if (v == 5) {
        out += def.onCode;
        return true;
      }
      return v < 5 && CodeWithDigit(def.code, 6, long(v), out);
    case Rule::Sensitivity:
      if (v == 4) return cur[def.partner] <= 99 && Decimal(def.onCode, cur[def.partner], 2, out);
      return v < 4 && CodeWithDigit(def.code, 6, long(v), out);
    case Rule::StrokeDelay: {
      const int index = StrokeDelayIndex(v);
      return index >= 0 && CodeWithDigit(def.code, def.digit, index, out);
    }
    case Rule::BaudIndex:
      return CodeWithDigit(def.code, 6, BaudIndex(v), out);
    case Rule::InterfaceType: {
      const int digit = InterfaceDigit(v);
      return digit >= 0 && CodeWithDigit(def.code, 6, digit, out);
    }
    case Rule::QuotedText:
      Quoted(def.code, RowTextAsSent(s.Block(def.block), def), out);
      return true;
    case Rule::CodeIdEntry: {
      const int i = CodeIdIndex(def);
      char code[24];
      // Indexes 0 to 31 use the first form with a two-digit index, e.g. 2 gives "0004020"; from 32
      // on the second form takes i-32, so 33 gives "0005010".
      if (i < 32)
        std::snprintf(code, sizeof code, "0004%02d0", i);
      else
        std::snprintf(code, sizeof code, "00050%d0", i - 32);
      Quoted(code, s.GetText(def), out);
      return true;
    }
    case Rule::Terminators: {
      // This row is the count; the characters are the rows it writes.
      if (v > def.max) return false;
      std::string chars;
      // The count picks how many character rows are quoted: 0 sends an empty string, 1 the first
      // character, 2 both.
      if (v >= 1) chars.push_back(static_cast<char>(cur[TerminatorRows().first.slot]));
      if (v == 2) chars.push_back(static_cast<char>(cur[TerminatorRows().second.slot]));
      Quoted(def.code, chars, out);
      return true;
    }
    case Rule::FixedLengths: {
      const uint32_t old = s.AsRead(def.block)[def.slot];
      // Emits one code per bit that differs from the as-read value: a newly set bit k sends
      // "0405170" and a cleared one "0405160", each with 2k+2 in hex, so bit 3 gives 0x08.
      for (int k = 0; k < 32; ++k) {
        const uint32_t bit = 1u << k;
        if ((v & bit) == (old & bit)) continue;
        char code[24];
        std::snprintf(code, sizeof code, "%s=0x%02X;", (v & bit) ? "0405170" : "0405160",
                      2 * k + 2);
        out += code;
      }
      return true;
    }
    case Rule::None:
    case Rule::WrittenBy:
    case Rule::FramedSet:
      return true;
  }
  return true;
}

ChangeSet CollectChanges(const ParameterStore& store, bool factoryDataMode) {
  ChangeSet changes;
  for (const ParamDef* def : SendOrder()) {
    if (def->rule == Rule::FramedSet) {
      // ESN may always be sent, and the other framed strings only in factory-data mode; framed
      // strings bypass both batches and their capacities.
      const bool allowed = def->code == std::string_view("ESN=") || factoryDataMode;
      if (allowed && store.ParamChanged(*def)) changes.framedSets.push_back(def);
      continue;
    }
    if (!NeedsSending(*def, store)) continue;
    const bool iface = def->step == Step::Interface;
    std::string& batch = iface ? changes.interfaceBatch : changes.setBatch;
    const size_t capacity = iface ? kInterfaceBatchCapacity : kSetBatchCapacity;
    std::string codes;
    // Codes are built in a temporary string, so a failing rule leaves the batch untouched.
    if (!AppendSettingCodes(*def, store, codes)) {
      changes.unsendable.push_back(def);
      continue;
    }
    // The capacity includes the "QXT" prefix already in the batch.
    if (batch.size() + codes.size() > capacity) {
      changes.overflow = true;
      continue;
    }
    batch += codes;
    (iface ? changes.inInterfaceBatch : changes.inSetBatch).push_back(def);
  }
  return changes;
}

}  // namespace params
