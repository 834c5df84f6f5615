#pragma once

// The parameter catalogue: one row per parameter of blocks 176..191. Reading, writing, the
// configuration file, velcon-cli and the forms are all driven by this table.

#include <cstdint>
#include <span>
#include <string_view>

namespace params {

enum class Kind : uint8_t {
  Flag,    // 0 or 1
  Enum,    // a choice 0..max
  Number,  // a number in min..max
  Text,    // bytes inside the block, NUL-terminated when shorter than the field
  BitSet,  // a 32-bit set
};

// Where a parameter's codes go in a save, in sending order.
enum class Step : uint8_t {
  Enable1D,
  Composite,
  Enable2D,
  Options1D,
  Options2D,
  Formatting,
  ReadMode,
  DeviceInfo,
  Ocr,
  Interface,  // the separate interface batch
  NotSent,    // shown and kept, never written
};

// How the codes of a parameter are built from its value.
enum class Rule : uint8_t {
  None,           // no code: never sent
  WrittenBy,      // carried by the code of another row (check pair, sensitivity, terminators)
  AddAt,          // `code` with value + offset added to digit `digit`
  Inverted,       // `code` with 1 - value added to digit 6
  OffOn,          // `code` when 0, `onCode` otherwise
  Decimal,        // `code` "=" value in `width` decimal digits ";"
  CheckPair,      // check flag (this row) and transmit flag (`partner`): 050/060/070 from `code`
  OnlyWhile,      // AddAt, sent only while slot `partner` is non-zero
  Code11Check,    // modes 0..4 add to digit 6 of `code`, mode 5 is `onCode`
  Sensitivity,    // levels 0..3 add to digit 6 of `code`; level 4 is `onCode`=dd with `partner`
  StrokeDelay,    // 0, 20 or 40 ms carried as the list index 0..2 in digit 7
  BaudIndex,      // the rate's index in the baud table at digit 6 (unknown rates as 9600)
  InterfaceType,  // the interface type's device digit at digit 6
  QuotedText,     // `code` "=" quoted text ";" (length from slot `partner` when it is set)
  CodeIdEntry,    // one entry of the code-ID table
  Terminators,    // the terminator characters with their count (slots 1..3 of block 186)
  FixedLengths,   // ITF fixed lengths: one code per length set or cleared
  FramedSet,      // a framed set with the keyword in `code`
};

// How an answer fills a parameter. Answers that no row can express are decoded by name in
// answer_decoder.cpp; their rows carry Special so the table still says which query reads them.
enum class ReadKind : uint8_t {
  NotRead,
  MaskBit,    // bit `shift` of the little-endian 32-bit mask in bytes 1..4
  Bits,       // (byte >> shift) & mask
  Mode,       // as Bits, values above 2 stored as 2
  Digit,      // the ASCII digit at `byte`
  Word,       // the little-endian 32-bit value at `byte`
  LengthMax,  // first hexadecimal group of an "A" answer
  LengthMin,  // second hexadecimal group of an "A" answer
  Special,
};

struct ParamDef {
  std::string_view name;  // <group>.<setting>
  uint8_t block;          // 176..191
  uint8_t slot;           // first slot
  Kind kind;
  uint32_t min;
  uint32_t max;  // for texts: the most characters the field holds; the forms' limit too
  Step step;
  uint8_t rank;  // order of its symbology (or item) inside the step
  Rule rule;
  const char* code;  // 8 characters with ';', or the 7 digits of a valued code, or a keyword
  const char* onCode;
  uint8_t digit;        // 6 or 7 for AddAt and friends; the width for Decimal
  int8_t offset;        // added to the value before it goes into the digit
  int8_t partner;       // a related slot of the same block, -1 when none
  uint16_t byteOffset;  // texts: offset of the field inside the block, in bytes
  uint16_t bytes;       // texts: size of the field in bytes
  const char* query;    // the query whose answer carries it ("" when not read)
  ReadKind readKind;
  uint8_t readByte;
  uint8_t readShift;
  uint8_t readMask;
};

// The longest code a length setting admits. 1D lengths travel as three digits, but the device
// decodes no 1D code longer than 127; 2D lengths travel as five digits and stop at 65535.
constexpr uint32_t kMaxLength1D = 127;
constexpr uint32_t kMaxLength2D = 65535;

constexpr int kFirstBlock = 176;
constexpr int kLastBlock = 191;
constexpr int kBlockCount = kLastBlock - kFirstBlock + 1;

// Slots per block id, 0 for ids outside 176..191.
int BlockSlotCount(int blockId);

std::span<const ParamDef> Catalogue();
const ParamDef* FindParam(std::string_view name);
// The row of a name the code itself spells; a name missing from the catalogue is a mistake in the
// code (std::out_of_range naming it), never something input can cause.
const ParamDef& Row(std::string_view name);
// The code-ID table's entry for a code type (0 .. kCodeTypeCount - 1 of code_types.h).
const ParamDef& CodeIdEntryRow(int codeType);

// The rows that carry codes, in the order a save sends them.
std::span<const ParamDef* const> SendOrder();

// The baud rates the device knows, by their code index.
std::span<const uint32_t> BaudCodeTable();
// The baud rates the serial-settings answer encodes, by its 4-bit field.
uint32_t BaudFromAnswerIndex(int index);

const char* KindName(Kind kind);

}  // namespace params
