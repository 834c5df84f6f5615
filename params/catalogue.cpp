/*
 * Holds the parameter catalogue: one constexpr row per setting, placing it at a block and slot and
 * telling how a save sends it (step, rank, rule, code, digit, offset, partner) and how an answer
 * reads it back (query, read kind, byte, shift, mask). Rows are built by composing small helpers:
 * Param fills in values that mean neither sent nor read, and Sends, With and Reads each return a
 * copy with only their own fields replaced, so the order of wrapping does not matter. FindParam
 * and Row look rows up by name, CodeIdEntryRow by code type, and SendOrder lists the sent rows
 * sorted by step and then rank. That sort is stable, so rows sharing a step and rank go out in
 * table order, and moving a row can change what the device receives first. Per-block slot counts
 * and two baud tables complete the file.
 */
#include "params/catalogue.h"

#include "params/code_types.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace params {
namespace {

// Every row starts here. Kind and the range min..max come from the caller, and the other fields
// take values that mean not sent (Step::NotSent, Rule::None) and not read (ReadKind::NotRead). A
// row left in this state, as Kept leaves it, is skipped by SendOrder.
constexpr ParamDef Param(std::string_view name, uint8_t block, uint8_t slot, Kind kind,
                         uint32_t min, uint32_t max) {
  // Positional aggregate initialisation: this list must follow ParamDef's member order, so adding
  // or reordering a ParamDef member means updating it here.
  return ParamDef{
      name, block, slot, kind, min, max, Step::NotSent,     0, Rule::None, nullptr, nullptr,
      6,    0,     -1,   0,    0,   "",  ReadKind::NotRead, 0, 0,          1};
}
// A flag is Kind::Flag with the range 0..1.
constexpr ParamDef Flag(std::string_view name, uint8_t block, uint8_t slot) {
  return Param(name, block, slot, Kind::Flag, 0, 1);
}
// Choice gives an Enum whose values run from 0 to max, so Choice(..., 2) allows three values and
// Choice(..., 5) six.
constexpr ParamDef Choice(std::string_view name, uint8_t block, uint8_t slot, uint32_t max) {
  return Param(name, block, slot, Kind::Enum, 0, max);
}
constexpr ParamDef Number(std::string_view name, uint8_t block, uint8_t slot, uint32_t min,
                          uint32_t max) {
  return Param(name, block, slot, Kind::Number, min, max);
}
// A text field of `bytes` bytes starting at `slot` (plus `extra` bytes), holding up to `chars`.
constexpr ParamDef Text(std::string_view name, uint8_t block, uint8_t slot, uint16_t bytes,
                        uint32_t chars, uint16_t extra = 0) {
  // The range max is the character count. Most rows here keep it one below the byte size
  // (suffix.user_text: 24 bytes, up to 23 characters), but the device strings use 20 and 20.
  ParamDef p = Param(name, block, slot, Kind::Text, 0, chars);
  // Text is located by byte offset, slot times four plus extra: prefix.user_text at slot 3 starts
  // at byte 12, and CodeIdEntry uses extra to move one entry width per index.
  p.byteOffset = static_cast<uint16_t>(slot * 4 + extra);
  p.bytes = bytes;
  return p;
}

// Turns a row into a sent one. digit and offset default to 6 and 0. The length rows pass digit 3
// (1D) or 5 (2D), and the two interface rows with non-zero offsets give their range's lower bound
// with the sign turned: stop_bits (1..2) gets -1 and data_bits (5..8) gets -5. WrittenBy,
// FixedLengths and CodeIdEntry rows pass a null code.
constexpr ParamDef Sends(ParamDef p, Step step, uint8_t rank, Rule rule, const char* code,
                         uint8_t digit = 6, int8_t offset = 0) {
  p.step = step;
  p.rank = rank;
  p.rule = rule;
  p.code = code;
  p.digit = digit;
  p.offset = offset;
  return p;
}
// Sets partner and, optionally, onCode. For CheckPair, OnlyWhile and Sensitivity rows the partner
// is a slot in the same block: code39.check names 2, the slot of code39.transmit_check, and
// code11.transmit_check names 4, the slot of code11.check_mode. The OffOn rows here pass -1
// together with a second code in onCode.
constexpr ParamDef With(ParamDef p, int8_t partner, const char* onCode = nullptr) {
  p.partner = partner;
  p.onCode = onCode;
  return p;
}
// Attaches the query whose answer carries the value. byte, shift and mask default to 0, 0 and 1,
// and what they mean depends on the read kind. MaskBit rows pass their bit number as shift with
// byte 0, Digit and Word rows pass only a byte, and Special and length rows pass none of them.
constexpr ParamDef Reads(ParamDef p, const char* query, ReadKind kind, uint8_t byte = 0,
                         uint8_t shift = 0, uint8_t mask = 1) {
  p.query = query;
  p.readKind = kind;
  p.readByte = byte;
  p.readShift = shift;
  p.readMask = mask;
  return p;
}

// Shorthands for the common shapes.
constexpr ParamDef Enable1D(std::string_view name, uint8_t block, uint8_t slot, uint8_t rank,
                            const char* code, uint8_t maskBit) {
  // The enable helpers build a flag sent in its enable step under AddAt and read as bit maskBit of
  // query "2" (1D) or "3" (2D). The bit is independent of the rank: ean13.enable has rank kEnEan13
  // (1) but bit 5. itf14.enable, itf6.enable (bits 9 and 10) and composite.enable (bit 30) also
  // read from "2" while being sent in other steps.
  return Reads(Sends(Flag(name, block, slot), Step::Enable1D, rank, Rule::AddAt, code), "2",
               ReadKind::MaskBit, 0, maskBit);
}
constexpr ParamDef Enable2D(std::string_view name, uint8_t block, uint8_t slot, uint8_t rank,
                            const char* code, uint8_t maskBit) {
  return Reads(Sends(Flag(name, block, slot), Step::Enable2D, rank, Rule::AddAt, code), "3",
               ReadKind::MaskBit, 0, maskBit);
}
// A flag of a 1D symbology written with +v at digit 6 and read from bit `shift` of `byte`.
constexpr ParamDef Option1D(std::string_view name, uint8_t block, uint8_t slot, uint8_t rank,
                            const char* code, const char* query, uint8_t byte, uint8_t shift) {
  // Reads a single bit (mask 1): ean13.addenda_2 reads C050 with byte 6 and shift 1.
  return Reads(Sends(Flag(name, block, slot), Step::Options1D, rank, Rule::AddAt, code), query,
               ReadKind::Bits, byte, shift, 1);
}
// Length rows are Numbers from 0 to kMaxLength1D, or kMaxLength2D for the 2D helper, sent by
// Rule::Decimal with digit 3, or 5 for 2D. A symbology's min and max share one "A.." query and are
// told apart by LengthMin and LengthMax. Their codes, like every Decimal code in the table, lack
// the trailing ';' the AddAt codes carry.
constexpr ParamDef Length1D(std::string_view name, uint8_t block, uint8_t slot, uint8_t rank,
                            const char* code, const char* query, bool isMax) {
  return Reads(Sends(Number(name, block, slot, 0, kMaxLength1D), Step::Options1D, rank,
                     Rule::Decimal, code, 3),
               query, isMax ? ReadKind::LengthMax : ReadKind::LengthMin);
}
constexpr ParamDef Length2D(std::string_view name, uint8_t block, uint8_t slot, uint8_t rank,
                            const char* code, const char* query, bool isMax) {
  return Reads(Sends(Number(name, block, slot, 0, kMaxLength2D), Step::Options2D, rank,
                     Rule::Decimal, code, 5),
               query, isMax ? ReadKind::LengthMax : ReadKind::LengthMin);
}
// Kept rows keep Param's defaults: they name a slot in the store but have an empty query and never
// appear in SendOrder.
constexpr ParamDef Kept(ParamDef p) {
  return p;
}

// Option ranks inside the 1D option step.
enum : uint8_t {
  // kOptProgCode is 0, so device.programming_code_info sorts first in Step::Options1D even though
  // it sits near the table's end. Rows of one symbology share a rank and keep table order among
  // themselves, so ean13.transmit_check goes before ean13.addenda_2.
  kOptProgCode,
  kOptCode128,
  kOptItf,
  kOptIndustrial25,
  kOptIata25,
  kOptEan8,
  kOptEan13,
  kOptUpcE,
  kOptUpcA,
  kOptIsbn,
  kOptCode39,
  kOptCodabar,
  kOptCode93,
  kOptCodeZ,
  kOptRss,
  kOptCode11,
  kOptPlessey,
  kOptMsi,
};
// Ranks inside the 1D enable step.
enum : uint8_t {
  // The enable step ranks symbologies in its own order: EAN-8 is rank 0 here, while Code 128 is
  // rank 1 among the options.
  kEnEan8,
  kEnEan13,
  kEnUpcE,
  kEnUpcA,
  kEnIsbn,
  kEnCode128,
  kEnUccEan128,
  kEnItf,
  kEnIndustrial25,
  kEnIata25,
  kEnCodabar,
  kEnCode39,
  kEnCode93,
  kEnCodeZ,
  kEnRss,
  kEnCode11,
  kEnPlessey,
  kEnMsi,
};
// Ranks inside the 2D enable step and the 2D option step.
enum : uint8_t { kEn2Pdf417, kEn2Qr, kEn2DataMatrix, kEn2Aztec, kEn2Cs, kEn2User, kEn2Maxi };
// The option ranks have no user code entry, because user_code's lengths are read but never sent.
// They also put Aztec before Data Matrix, while the enable ranks put Data Matrix first.
enum : uint8_t { kOpt2Pdf417, kOpt2Qr, kOpt2Aztec, kOpt2DataMatrix, kOpt2Cs, kOpt2Maxi };

// Each code ID entry is a Text in block kPrefixBlockId starting at kCodeIdFirstSlot, with entry i
// lying i * kCodeIdEntryBytes bytes further on and holding one character fewer than its width. All
// share Step::Formatting rank 0 and Rule::CodeIdEntry with no code of their own. Each is read as
// Special from the query the table passes, e.g. entry 7 from "807"; entry 0's "800" is also
// prefix.code_id_enable's query.
constexpr ParamDef CodeIdEntry(std::string_view name, int index, const char* query) {
  return Reads(Sends(Text(name, kPrefixBlockId, kCodeIdFirstSlot, kCodeIdEntryBytes,
                          kCodeIdEntryBytes - 1, static_cast<uint16_t>(index * kCodeIdEntryBytes)),
                     Step::Formatting, 0, Rule::CodeIdEntry, nullptr),
               query, ReadKind::Special);
}

// Rows inside one block keep the order in which their codes are sent.
constexpr ParamDef kRows[] = {
    // Block 176: EAN-13, EAN-8, UPC-A, UPC-E, ISBN, ISSN.
    Enable1D("ean13.enable", 176, 0, kEnEan13, "0402010;", 5),
    Option1D("ean13.transmit_check", 176, 1, kOptEan13, "0402030;", "C050", 6, 0),
    Option1D("ean13.addenda_2", 176, 2, kOptEan13, "0402050;", "C050", 6, 1),
    Option1D("ean13.addenda_5", 176, 3, kOptEan13, "0402070;", "C050", 6, 2),
    Reads(Choice("ean13.addenda_mode", 176, 4, 2), "C050", ReadKind::Mode, 5, 1, 3),
    Enable1D("ean8.enable", 176, 5, kEnEan8, "0401010;", 4),
    Option1D("ean8.transmit_check", 176, 6, kOptEan8, "0401030;", "C040", 6, 0),
    Option1D("ean8.addenda_2", 176, 7, kOptEan8, "0401050;", "C040", 6, 1),
    Option1D("ean8.addenda_5", 176, 8, kOptEan8, "0401070;", "C040", 6, 2),
    Reads(Choice("ean8.addenda_mode", 176, 9, 2), "C040", ReadKind::Mode, 5, 1, 3),
    Reads(With(Sends(Flag("ean8.expand_to_ean13", 176, 10), Step::Options1D, kOptEan8, Rule::OffOn,
                     "0401090;"),
               -1, "0401100;"),
          "C040", ReadKind::Bits, 5, 0, 1),
    Enable1D("upca.enable", 176, 11, kEnUpcA, "0404010;", 7),
    Option1D("upca.transmit_check", 176, 12, kOptUpcA, "0404030;", "C070", 6, 0),
    Option1D("upca.addenda_2", 176, 13, kOptUpcA, "0404050;", "C070", 6, 1),
    Option1D("upca.addenda_5", 176, 14, kOptUpcA, "0404070;", "C070", 6, 2),
    Reads(Choice("upca.addenda_mode", 176, 15, 2), "C070", ReadKind::Mode, 5, 1, 3),
    Reads(With(Sends(Flag("upca.transmit_system_char", 176, 16), Step::Options1D, kOptUpcA,
                     Rule::OffOn, "0404090;"),
               -1, "0404100;"),
          "C070", ReadKind::Bits, 6, 3, 1),
    Enable1D("upce.enable", 176, 17, kEnUpcE, "0403010;", 6),
    Option1D("upce.transmit_check", 176, 18, kOptUpcE, "0403030;", "C060", 6, 0),
    Option1D("upce.addenda_2", 176, 19, kOptUpcE, "0403050;", "C060", 6, 1),
    Option1D("upce.addenda_5", 176, 20, kOptUpcE, "0403070;", "C060", 6, 2),
    Reads(Choice("upce.addenda_mode", 176, 21, 2), "C060", ReadKind::Mode, 5, 1, 3),
    Reads(With(Sends(Flag("upce.transmit_system_char", 176, 22), Step::Options1D, kOptUpcE,
                     Rule::OffOn, "0403090;"),
               -1, "0403100;"),
          "C060", ReadKind::Bits, 6, 3, 1),
    Option1D("upce.expand_to_upca", 176, 23, kOptUpcE, "0403110;", "C060", 5, 0),
    Enable1D("isbn.enable", 176, 24, kEnIsbn, "0416010;", 24),
    Reads(Sends(Choice("isbn.digits", 176, 25, 1), Step::Options1D, kOptIsbn, Rule::AddAt,
                "0416030;"),
          "C240", ReadKind::Bits, 6, 0, 1),
    Kept(Flag("issn.enable", 176, 26)),

    // Block 177: RSS, Code 11, Plessey, MSI/Plessey.
    Enable1D("rss.enable", 177, 0, kEnRss, "0413010;", 31),
    Reads(
        Sends(Flag("rss.transmit_ai01", 177, 1), Step::Options1D, kOptRss, Rule::AddAt, "0413050;"),
        "C310", ReadKind::Digit, 6),
    Enable1D("code11.enable", 177, 2, kEnCode11, "0415010;", 28),
    Length1D("code11.min_len", 177, 5, kOptCode11, "0415030", "A28", false),
    Length1D("code11.max_len", 177, 6, kOptCode11, "0415040", "A28", true),
    Reads(With(Sends(Choice("code11.check_mode", 177, 4, 5), Step::Options1D, kOptCode11,
                     Rule::Code11Check, "0415050;"),
               -1, "0415100;"),
          "C280", ReadKind::Bits, 6, 0, 7),
    Reads(With(Sends(Flag("code11.transmit_check", 177, 3), Step::Options1D, kOptCode11,
                     Rule::OnlyWhile, "0415110;"),
               4),
          "C280", ReadKind::Bits, 6, 3, 1),
    Enable1D("plessey.enable", 177, 7, kEnPlessey, "0419010;", 27),
    Length1D("plessey.min_len", 177, 10, kOptPlessey, "0419030", "A27", false),
    Length1D("plessey.max_len", 177, 11, kOptPlessey, "0419040", "A27", true),
    Reads(With(Sends(Flag("plessey.check", 177, 9), Step::Options1D, kOptPlessey, Rule::CheckPair,
                     "0419050;"),
               8),
          "C270", ReadKind::Bits, 6, 0, 1),
    Reads(Sends(Flag("plessey.transmit_check", 177, 8), Step::Options1D, kOptPlessey,
                Rule::WrittenBy, nullptr),
          "C270", ReadKind::Bits, 6, 1, 1),
    Enable1D("msi.enable", 177, 12, kEnMsi, "0420010;", 29),
    Length1D("msi.min_len", 177, 15, kOptMsi, "0420030", "A29", false),
    Length1D("msi.max_len", 177, 16, kOptMsi, "0420040", "A29", true),
    Reads(Sends(Choice("msi.check_mode", 177, 14, 3), Step::Options1D, kOptMsi, Rule::AddAt,
                "0420050;"),
          "C290", ReadKind::Bits, 6, 0, 3),
    Reads(With(Sends(Flag("msi.transmit_check", 177, 13), Step::Options1D, kOptMsi, Rule::OffOn,
                     "0420090;"),
               -1, "0420100;"),
          "C290", ReadKind::Bits, 6, 2, 1),

    // Block 178: Code 39, Code 93, Codabar, CodeZ.
    Enable1D("code39.enable", 178, 0, kEnCode39, "0408010;", 13),
    Length1D("code39.min_len", 178, 5, kOptCode39, "0408030", "A13", false),
    Length1D("code39.max_len", 178, 6, kOptCode39, "0408040", "A13", true),
    Reads(With(Sends(Flag("code39.check", 178, 1), Step::Options1D, kOptCode39, Rule::CheckPair,
                     "0408050;"),
               2),
          "C130", ReadKind::Bits, 6, 0, 1),
    Reads(Sends(Flag("code39.transmit_check", 178, 2), Step::Options1D, kOptCode39, Rule::WrittenBy,
                nullptr),
          "C130", ReadKind::Bits, 6, 1, 1),
    Option1D("code39.transmit_start_stop", 178, 4, kOptCode39, "0408080;", "C130", 6, 2),
    Option1D("code39.full_ascii", 178, 3, kOptCode39, "0408100;", "C130", 6, 3),
    Enable1D("code93.enable", 178, 7, kEnCode93, "0410010;", 17),
    Length1D("code93.min_len", 178, 10, kOptCode93, "0410030", "A17", false),
    Length1D("code93.max_len", 178, 11, kOptCode93, "0410040", "A17", true),
    Reads(With(Sends(Flag("code93.check", 178, 8), Step::Options1D, kOptCode93, Rule::CheckPair,
                     "0410050;"),
               9),
          "C170", ReadKind::Bits, 6, 0, 1),
    Reads(Sends(Flag("code93.transmit_check", 178, 9), Step::Options1D, kOptCode93, Rule::WrittenBy,
                nullptr),
          "C170", ReadKind::Bits, 6, 1, 1),
    Enable1D("codabar.enable", 178, 12, kEnCodabar, "0409010;", 15),
    Length1D("codabar.min_len", 178, 18, kOptCodabar, "0409030", "A15", false),
    Length1D("codabar.max_len", 178, 19, kOptCodabar, "0409040", "A15", true),
    Reads(With(Sends(Flag("codabar.check", 178, 13), Step::Options1D, kOptCodabar, Rule::CheckPair,
                     "0409050;"),
               14),
          "C150", ReadKind::Bits, 6, 0, 1),
    Reads(Sends(Flag("codabar.transmit_check", 178, 14), Step::Options1D, kOptCodabar,
                Rule::WrittenBy, nullptr),
          "C150", ReadKind::Bits, 6, 1, 1),
    Option1D("codabar.transmit_start_stop", 178, 15, kOptCodabar, "0409080;", "C150", 6, 2),
    Reads(With(Sends(Flag("codabar.start_stop_form", 178, 16), Step::Options1D, kOptCodabar,
                     Rule::OnlyWhile, "0409100;"),
               15),
          "C150", ReadKind::Bits, 5, 0, 1),
    Reads(With(Sends(Flag("codabar.lower_case", 178, 17), Step::Options1D, kOptCodabar,
                     Rule::OnlyWhile, "0409120;"),
               15),
          "C150", ReadKind::Bits, 5, 1, 1),
    Enable1D("codez.enable", 178, 20, kEnCodeZ, "0411010;", 18),
    Length1D("codez.min_len", 178, 22, kOptCodeZ, "0411030", "A18", false),
    Length1D("codez.max_len", 178, 23, kOptCodeZ, "0411040", "A18", true),
    Option1D("codez.send_error_info", 178, 21, kOptCodeZ, "0411050;", "C180", 6, 0),

    // Block 179: Code 128, UCC/EAN 128, ISBT 128, AIM 128.
    Enable1D("code128.enable", 179, 0, kEnCode128, "0400010;", 2),
    Length1D("code128.min_len", 179, 4, kOptCode128, "0400030", "A02", false),
    Length1D("code128.max_len", 179, 5, kOptCode128, "0400040", "A02", true),
    Sends(Flag("code128.option_13", 179, 2), Step::Options1D, kOptCode128, Rule::AddAt, "0400130;"),
    Option1D("code128.option_08", 179, 3, kOptCode128, "0400080;", "C020", 6, 2),
    Sends(Flag("code128.option_15", 179, 6), Step::Options1D, kOptCode128, Rule::Inverted,
          "0400150;"),
    Enable1D("ucc_ean128.enable", 179, 7, kEnUccEan128, "0412010;", 3),
    Kept(Flag("ucc_ean128.fnc4", 179, 8)),
    Kept(Flag("ucc_ean128.fnc1_to_gs", 179, 9)),
    Kept(Flag("isbt128.enable", 179, 12)),
    Kept(Flag("isbt128.fnc4", 179, 13)),
    Kept(Flag("isbt128.fnc1_to_gs", 179, 14)),
    Kept(Number("isbt128.min_len", 179, 15, 0, kMaxLength1D)),
    Kept(Number("isbt128.max_len", 179, 16, 0, kMaxLength1D)),
    Kept(Flag("aim128.enable", 179, 17)),
    Kept(Flag("aim128.fnc4", 179, 18)),
    Kept(Flag("aim128.fnc1_to_gs", 179, 19)),
    Kept(Number("aim128.min_len", 179, 20, 0, kMaxLength1D)),
    Kept(Number("aim128.max_len", 179, 21, 0, kMaxLength1D)),

    // Block 180: the 2 of 5 family.
    Enable1D("itf.enable", 180, 0, kEnItf, "0405010;", 8),
    Length1D("itf.min_len", 180, 5, kOptItf, "0405030", "A08", false),
    Length1D("itf.max_len", 180, 6, kOptItf, "0405040", "A08", true),
    Reads(With(Sends(Flag("itf.check", 180, 1), Step::Options1D, kOptItf, Rule::CheckPair,
                     "0405050;"),
               2),
          "C080", ReadKind::Bits, 6, 0, 1),
    Reads(Sends(Flag("itf.transmit_check", 180, 2), Step::Options1D, kOptItf, Rule::WrittenBy,
                nullptr),
          "C080", ReadKind::Bits, 6, 1, 1),
    Reads(With(Sends(Flag("itf14.enable", 180, 7), Step::Options1D, kOptItf, Rule::CheckPair,
                     "0405080;"),
               8),
          "2", ReadKind::MaskBit, 0, 9),
    Reads(Sends(Flag("itf14.transmit_check", 180, 8), Step::Options1D, kOptItf, Rule::WrittenBy,
                nullptr),
          "C080", ReadKind::Bits, 6, 2, 1),
    Reads(With(Sends(Flag("itf6.enable", 180, 9), Step::Options1D, kOptItf, Rule::CheckPair,
                     "0405110;"),
               10),
          "2", ReadKind::MaskBit, 0, 10),
    Reads(Sends(Flag("itf6.transmit_check", 180, 10), Step::Options1D, kOptItf, Rule::WrittenBy,
                nullptr),
          "C080", ReadKind::Bits, 6, 3, 1),
    Option1D("itf.fixed_length", 180, 3, kOptItf, "0405140;", "C080", 5, 0),
    Reads(Sends(Param("itf.fixed_lengths", 180, 4, Kind::BitSet, 0, 0xFFFFFFFFu), Step::Options1D,
                kOptItf, Rule::FixedLengths, nullptr),
          "C080", ReadKind::Word, 8),
    Enable1D("iata25.enable", 180, 11, kEnIata25, "0418010;", 26),
    Length1D("iata25.min_len", 180, 14, kOptIata25, "0418030", "A26", false),
    Length1D("iata25.max_len", 180, 15, kOptIata25, "0418040", "A26", true),
    Reads(With(Sends(Flag("iata25.check", 180, 12), Step::Options1D, kOptIata25, Rule::CheckPair,
                     "0418050;"),
               13),
          "C260", ReadKind::Bits, 6, 0, 1),
    Reads(Sends(Flag("iata25.transmit_check", 180, 13), Step::Options1D, kOptIata25,
                Rule::WrittenBy, nullptr),
          "C260", ReadKind::Bits, 6, 1, 1),
    Kept(Flag("matrix25.enable", 180, 16)),
    Kept(Flag("matrix25.check", 180, 17)),
    Kept(Flag("matrix25.transmit_check", 180, 18)),
    Kept(Number("matrix25.min_len", 180, 19, 0, kMaxLength1D)),
    Kept(Number("matrix25.max_len", 180, 20, 0, kMaxLength1D)),
    Kept(Flag("coop25.enable", 180, 21)),
    Kept(Flag("coop25.check", 180, 22)),
    Kept(Flag("coop25.transmit_check", 180, 23)),
    Kept(Number("coop25.min_len", 180, 24, 0, kMaxLength1D)),
    Kept(Number("coop25.max_len", 180, 25, 0, kMaxLength1D)),
    Enable1D("industrial25.enable", 180, 26, kEnIndustrial25, "0417010;", 25),
    Length1D("industrial25.min_len", 180, 29, kOptIndustrial25, "0417030", "A25", false),
    Length1D("industrial25.max_len", 180, 30, kOptIndustrial25, "0417040", "A25", true),
    Reads(With(Sends(Flag("industrial25.check", 180, 27), Step::Options1D, kOptIndustrial25,
                     Rule::CheckPair, "0417050;"),
               28),
          "C250", ReadKind::Bits, 6, 0, 1),
    Reads(Sends(Flag("industrial25.transmit_check", 180, 28), Step::Options1D, kOptIndustrial25,
                Rule::WrittenBy, nullptr),
          "C250", ReadKind::Bits, 6, 1, 1),

    // Block 181: EAN-UCC Composite.
    Reads(Sends(Flag("composite.enable", 181, 0), Step::Composite, 0, Rule::AddAt, "0414010;"), "2",
          ReadKind::MaskBit, 0, 30),
    Reads(Sends(Flag("composite.ean_upc_version", 181, 1), Step::Composite, 0, Rule::AddAt,
                "0414030;"),
          "C300", ReadKind::Digit, 6),

    // Block 182: 2D symbologies.
    Enable2D("user_code.enable", 182, 0, kEn2User, "0510010;", 9),
    Reads(Number("user_code.min_len", 182, 1, 0, kMaxLength2D), "A41", ReadKind::LengthMin),
    Reads(Number("user_code.max_len", 182, 2, 0, kMaxLength2D), "A41", ReadKind::LengthMax),
    Reads(Choice("code_macro.mode", 182, 3, 2), "6", ReadKind::Special),
    Enable2D("cs_code.enable", 182, 4, kEn2Cs, "0508010;", 7),
    Length2D("cs_code.min_len", 182, 5, kOpt2Cs, "0508030", "A39", false),
    Length2D("cs_code.max_len", 182, 6, kOpt2Cs, "0508040", "A39", true),
    Enable2D("qr.enable", 182, 9, kEn2Qr, "0502010;", 1),
    Length2D("qr.min_len", 182, 11, kOpt2Qr, "0502030", "A33", false),
    Length2D("qr.max_len", 182, 12, kOpt2Qr, "0502040", "A33", true),
    Reads(Sends(Choice("qr.mode", 182, 10, 2), Step::Options2D, kOpt2Qr, Rule::AddAt, "0502070;"),
          "C330", ReadKind::Special),
    Enable2D("pdf417.enable", 182, 15, kEn2Pdf417, "0501010;", 0),
    Length2D("pdf417.min_len", 182, 19, kOpt2Pdf417, "0501030", "A32", false),
    Length2D("pdf417.max_len", 182, 20, kOpt2Pdf417, "0501040", "A32", true),
    Reads(Sends(Choice("pdf417.mode", 182, 16, 2), Step::Options2D, kOpt2Pdf417, Rule::AddAt,
                "0501070;"),
          "C320", ReadKind::Special),
    Reads(Sends(Choice("pdf417.direction", 182, 17, 2), Step::Options2D, kOpt2Pdf417, Rule::AddAt,
                "0501320;", 7),
          "C320", ReadKind::Special),
    Reads(Sends(Flag("pdf417.mirror", 182, 18), Step::Options2D, kOpt2Pdf417, Rule::AddAt,
                "0501330;", 7),
          "C320", ReadKind::Special),
    Enable2D("datamatrix.enable", 182, 23, kEn2DataMatrix, "0504010;", 3),
    Length2D("datamatrix.min_len", 182, 30, kOpt2DataMatrix, "0504030", "A35", false),
    Length2D("datamatrix.max_len", 182, 31, kOpt2DataMatrix, "0504040", "A35", true),
    Reads(Sends(Choice("datamatrix.mode", 182, 24, 2), Step::Options2D, kOpt2DataMatrix,
                Rule::AddAt, "0504070;"),
          "C350", ReadKind::Special),
    Reads(Sends(Choice("datamatrix.direction", 182, 25, 2), Step::Options2D, kOpt2DataMatrix,
                Rule::AddAt, "0504320;", 7),
          "C350", ReadKind::Special),
    Reads(Sends(Flag("datamatrix.ecs129", 182, 26), Step::Options2D, kOpt2DataMatrix, Rule::AddAt,
                "0504050;"),
          "C350", ReadKind::Special),
    Reads(Sends(Flag("datamatrix.add_info_code", 182, 27), Step::Options2D, kOpt2DataMatrix,
                Rule::AddAt, "0504120;"),
          "C350", ReadKind::Special),
    Reads(Sends(Flag("datamatrix.mirror", 182, 28), Step::Options2D, kOpt2DataMatrix, Rule::AddAt,
                "0504330;", 7),
          "C350", ReadKind::Special),
    Reads(Sends(Flag("datamatrix.rectangular", 182, 29), Step::Options2D, kOpt2DataMatrix,
                Rule::AddAt, "0504100;"),
          "C350", ReadKind::Special),
    Enable2D("aztec.enable", 182, 34, kEn2Aztec, "0503010;", 2),
    Length2D("aztec.min_len", 182, 35, kOpt2Aztec, "0503030", "A34", false),
    Length2D("aztec.max_len", 182, 36, kOpt2Aztec, "0503040", "A34", true),
    Enable2D("maxicode.enable", 182, 39, kEn2Maxi, "0505010;", 4),
    Length2D("maxicode.min_len", 182, 40, kOpt2Maxi, "0505030", "A36", false),
    Length2D("maxicode.max_len", 182, 41, kOpt2Maxi, "0505040", "A36", true),

    // Block 183: OCR.
    Reads(Sends(Flag("ocr.enable", 183, 0), Step::Ocr, 0, Rule::AddAt, "0600010;"), "I",
          ReadKind::MaskBit, 0, 0),

    // Blocks 185, 184 and 186, in the order their codes are sent.
    Reads(Sends(Choice("prefix.order", 185, 0, 5), Step::Formatting, 0, Rule::AddAt, "0317000;"),
          "B", ReadKind::Special),
    Reads(
        Sends(Flag("prefix.code_id_enable", 185, 10), Step::Formatting, 0, Rule::AddAt, "0307000;"),
        "800", ReadKind::Special),
    CodeIdEntry("code_id.entry_00", 0, "800"),
    CodeIdEntry("code_id.entry_01", 1, "801"),
    CodeIdEntry("code_id.entry_02", 2, "802"),
    CodeIdEntry("code_id.entry_03", 3, "803"),
    CodeIdEntry("code_id.entry_04", 4, "804"),
    CodeIdEntry("code_id.entry_05", 5, "805"),
    CodeIdEntry("code_id.entry_06", 6, "806"),
    CodeIdEntry("code_id.entry_07", 7, "807"),
    CodeIdEntry("code_id.entry_08", 8, "808"),
    CodeIdEntry("code_id.entry_09", 9, "809"),
    CodeIdEntry("code_id.entry_10", 10, "810"),
    CodeIdEntry("code_id.entry_11", 11, "811"),
    CodeIdEntry("code_id.entry_12", 12, "812"),
    CodeIdEntry("code_id.entry_13", 13, "813"),
    CodeIdEntry("code_id.entry_14", 14, "814"),
    CodeIdEntry("code_id.entry_15", 15, "815"),
    CodeIdEntry("code_id.entry_16", 16, "816"),
    CodeIdEntry("code_id.entry_17", 17, "817"),
    CodeIdEntry("code_id.entry_18", 18, "818"),
    CodeIdEntry("code_id.entry_19", 19, "819"),
    CodeIdEntry("code_id.entry_20", 20, "820"),
    CodeIdEntry("code_id.entry_21", 21, "821"),
    CodeIdEntry("code_id.entry_22", 22, "822"),
    CodeIdEntry("code_id.entry_23", 23, "823"),
    CodeIdEntry("code_id.entry_24", 24, "824"),
    CodeIdEntry("code_id.entry_25", 25, "825"),
    CodeIdEntry("code_id.entry_26", 26, "826"),
    CodeIdEntry("code_id.entry_27", 27, "827"),
    CodeIdEntry("code_id.entry_28", 28, "828"),
    CodeIdEntry("code_id.entry_29", 29, "829"),
    CodeIdEntry("code_id.entry_30", 30, "830"),
    CodeIdEntry("code_id.entry_31", 31, "831"),
    CodeIdEntry("code_id.entry_32", 32, "832"),
    CodeIdEntry("code_id.entry_33", 33, "833"),
    CodeIdEntry("code_id.entry_34", 34, "834"),
    CodeIdEntry("code_id.entry_35", 35, "835"),
    CodeIdEntry("code_id.entry_36", 36, "836"),
    CodeIdEntry("code_id.entry_37", 37, "837"),
    CodeIdEntry("code_id.entry_38", 38, "838"),
    CodeIdEntry("code_id.entry_39", 39, "839"),
    CodeIdEntry("code_id.entry_40", 40, "840"),
    CodeIdEntry("code_id.entry_41", 41, "841"),
    Reads(With(Sends(Choice("prefix.aim", 185, 1, 3), Step::Formatting, 0, Rule::OffOn, "0308000;"),
               -1, "0308030;"),
          "9", ReadKind::Special),
    Reads(Sends(Flag("prefix.user_enable", 185, 2), Step::Formatting, 0, Rule::AddAt, "0305000;"),
          "7", ReadKind::Special),
    Reads(With(Sends(Text("prefix.user_text", 185, 3, 20, 19), Step::Formatting, 0,
                     Rule::QuotedText, "0300000"),
               9),
          "7", ReadKind::Special),
    Reads(Sends(Flag("suffix.user_enable", 184, 0), Step::Formatting, 0, Rule::AddAt, "0306000;"),
          "7", ReadKind::Special),
    Reads(With(Sends(Text("suffix.user_text", 184, 1, 24, 23), Step::Formatting, 0,
                     Rule::QuotedText, "0301000"),
               7),
          "7", ReadKind::Special),
    Reads(Sends(Flag("terminator.enable", 186, 0), Step::Formatting, 0, Rule::AddAt, "0309000;"),
          "@", ReadKind::Special),
    Reads(Sends(Choice("terminator.count", 186, 3, 2), Step::Formatting, 0, Rule::Terminators,
                "0310000"),
          "@", ReadKind::Special),
    Reads(Sends(Number("terminator.first", 186, 1, 0, 255), Step::Formatting, 0, Rule::WrittenBy,
                nullptr),
          "@", ReadKind::Special),
    Reads(Sends(Number("terminator.second", 186, 2, 0, 255), Step::Formatting, 0, Rule::WrittenBy,
                nullptr),
          "@", ReadKind::Special),

    // Block 187: reading mode.
    Reads(Sends(Choice("readmode.mode", 187, 0, 3), Step::ReadMode, 0, Rule::AddAt, "0302000;"),
          "D000", ReadKind::Special),
    Reads(With(Sends(Choice("readmode.sensitivity", 187, 3, 4), Step::ReadMode, 0,
                     Rule::Sensitivity, "0312000;"),
               4, "0312040"),
          "D020", ReadKind::Special),
    Reads(Sends(Number("readmode.sensitivity_value", 187, 4, 1, 20), Step::ReadMode, 0,
                Rule::WrittenBy, nullptr),
          "D020", ReadKind::Special),
    Reads(Sends(Number("readmode.timeout_ms", 187, 5, 0, 3600000), Step::ReadMode, 0, Rule::Decimal,
                "0313000", 7),
          "D030", ReadKind::Special),
    Reads(Sends(Number("readmode.same_code_delay_ms", 187, 6, 0, 3600000), Step::ReadMode, 0,
                Rule::Decimal, "0313010", 7),
          "D031", ReadKind::Special),
    Reads(
        Sends(Flag("readmode.complete_delay", 187, 7), Step::ReadMode, 0, Rule::AddAt, "0313020;"),
        "D031", ReadKind::Special),
    Reads(Sends(Choice("readmode.aiming", 187, 2, 3), Step::ReadMode, 0, Rule::AddAt, "0201000;"),
          "5", ReadKind::Bits, 4, 0, 3),
    Reads(Sends(Choice("readmode.illumination", 187, 1, 3), Step::ReadMode, 0, Rule::AddAt,
                "0200000;"),
          "5", ReadKind::Bits, 4, 2, 3),
    Reads(Sends(Flag("readmode.oscillating", 187, 8), Step::ReadMode, 0, Rule::AddAt, "1216000;"),
          "M", ReadKind::Special),
    Reads(Sends(Number("readmode.oscillating_ms", 187, 9, 0, 3000), Step::ReadMode, 0,
                Rule::Decimal, "1216020", 4),
          "M", ReadKind::Special),

    // Block 189: device information (the strings go out as framed sets).
    Reads(Sends(Flag("device.power_on_info", 189, 0), Step::DeviceInfo, 0, Rule::AddAt, "0007000;"),
          "H000", ReadKind::Special),
    Reads(Sends(Text("device.esn", 189, 11, 20, 20), Step::DeviceInfo, 0, Rule::FramedSet, "ESN="),
          "H020", ReadKind::Special),
    Reads(Sends(Text("device.serial_number", 189, 1, 20, 20), Step::DeviceInfo, 0, Rule::FramedSet,
                "S/N="),
          "H030", ReadKind::Special),
    Reads(Sends(Text("device.manufacture_date", 189, 6, 20, 20), Step::DeviceInfo, 0,
                Rule::FramedSet, "DATE="),
          "H040", ReadKind::Special),
    Reads(Text("device.string_5", 189, 16, 20, 20), "H050", ReadKind::Special),
    Reads(Text("device.string_6", 189, 21, 20, 20), "H060", ReadKind::Special),
    Reads(Text("device.firmware_version", 189, 26, 512, 511), "G", ReadKind::Special),

    // Block 190: programming-code information (sent first among the 1D options).
    Reads(Sends(Flag("device.programming_code_info", 190, 0), Step::Options1D, kOptProgCode,
                Rule::AddAt, "0002000;"),
          "C000", ReadKind::Bits, 6, 0, 1),

    // Block 191: image size class.
    Reads(Choice("image.size_class", 191, 0, 2), "L00", ReadKind::Special),

    // Block 188: interface, in the order of the interface batch.
    Reads(Sends(Number("interface.baud", 188, 1, 1200, 921600), Step::Interface, 0, Rule::BaudIndex,
                "0100000;"),
          "0", ReadKind::Special),
    Reads(Sends(Choice("interface.parity", 188, 3, 3), Step::Interface, 0, Rule::AddAt, "0101000;"),
          "0", ReadKind::Special),
    Reads(Sends(Number("interface.stop_bits", 188, 4, 1, 2), Step::Interface, 0, Rule::AddAt,
                "0102000;", 6, -1),
          "0", ReadKind::Special),
    Reads(Sends(Number("interface.data_bits", 188, 2, 5, 8), Step::Interface, 0, Rule::AddAt,
                "0103000;", 6, -5),
          "0", ReadKind::Special),
    Sends(Choice("interface.type", 188, 0, 5), Step::Interface, 0, Rule::InterfaceType, "1100000;"),
    With(Sends(Text("bluetooth.name", 188, 13, 24, 23), Step::Interface, 0, Rule::QuotedText,
               "1105010"),
         19),
    Sends(Flag("bluetooth.need_password", 188, 27), Step::Interface, 0, Rule::AddAt, "1105020;", 7),
    With(Sends(Text("bluetooth.password", 188, 20, 24, 23), Step::Interface, 0, Rule::QuotedText,
               "1105022"),
         26),
    Sends(Number("keyboard.country", 188, 5, 0, 99), Step::Interface, 0, Rule::Decimal, "1103000",
          2),
    Sends(Flag("keyboard.caps_lock", 188, 8), Step::Interface, 0, Rule::AddAt, "1103010;"),
    Sends(Flag("keyboard.unknown_char_beep", 188, 7), Step::Interface, 0, Rule::AddAt, "1103030;",
          7),
    Sends(Choice("keyboard.letter_case", 188, 12, 2), Step::Interface, 0, Rule::AddAt, "1103040;",
          7),
    Sends(Number("keyboard.stroke_delay_ms", 188, 6, 0, 40), Step::Interface, 0, Rule::StrokeDelay,
          "1103050;", 7),
    Sends(Flag("keyboard.keypad_emulation", 188, 11), Step::Interface, 0, Rule::AddAt, "1103060;",
          7),
    Sends(Flag("keyboard.num_lock", 188, 9), Step::Interface, 0, Rule::AddAt, "1103110;"),
    Sends(Flag("keyboard.ctrl_ascii", 188, 10), Step::Interface, 0, Rule::AddAt, "1103130;"),
    Kept(Flag("interface.reset_device", 188, 28)),
};

// Slot counts per block, looked up by BlockSlotCount at blockId - kFirstBlock, so they follow
// block-id order rather than the table's. A count has to cover a Text row's whole span, and the
// 154 here matches device.firmware_version: slot 26 plus 512 bytes at four per slot.
constexpr std::array<int, kBlockCount> kSlotCounts = {29, 17, 24, 22, 31, 2,   44, 1,
                                                      8,  59, 4,  10, 29, 154, 1,  1};

// kBaudCodes is what BaudCodeTable returns, nine rates up to 115200. kAnswerBauds is indexed by
// BaudFromAnswerIndex and adds three rates above 115200, so not every rate an answer reports is in
// the code table.
constexpr uint32_t kBaudCodes[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
constexpr uint32_t kAnswerBauds[] = {1200,  2400,  4800,   9600,   14400,  19200,
                                     38400, 57600, 115200, 230400, 460800, 921600};

}  // namespace

// An out-of-range block id gives 0 slots instead of indexing past the array.
int BlockSlotCount(int blockId) {
  if (blockId < kFirstBlock || blockId > kLastBlock) return 0;
  return kSlotCounts[blockId - kFirstBlock];
}

// The span views the static table, so row pointers handed out by FindParam, CodeIdEntryRow and
// SendOrder stay valid for the program's life.
std::span<const ParamDef> Catalogue() {
  return kRows;
}

// Looks up each code_id.entry_NN row by name once, on the first call; static initialisation runs
// once even with concurrent callers. Later calls answer by index.
const ParamDef& CodeIdEntryRow(int codeType) {
  static const auto rows = [] {
    std::array<const ParamDef*, kCodeTypeCount> found{};
    for (int type = 0; type < kCodeTypeCount; ++type) {
      char name[24];
      // %02d matches the table's zero-padded names: type 3 gives "code_id.entry_03".
      std::snprintf(name, sizeof name, "code_id.entry_%02d", type);
      found[static_cast<size_t>(type)] = FindParam(name);
    }
    return found;
  }();
  // at() throws std::out_of_range for a codeType outside 0..kCodeTypeCount-1.
  return *rows.at(static_cast<size_t>(codeType));
}

// Linear search over every row by exact name, where the first match wins. An unknown name gives
// nullptr, which callers such as BackupDeviceName check.
const ParamDef* FindParam(std::string_view name) {
  for (const ParamDef& p : kRows)
    if (p.name == name) return &p;
  return nullptr;
}

// For names that must exist: throws std::out_of_range naming the missing row instead of returning
// null.
const ParamDef& Row(std::string_view name) {
  if (const ParamDef* row = FindParam(name)) return *row;
  throw std::out_of_range("no catalogue row named " + std::string(name));
}

// Built once, on the first call. Leaves out rows never sent (Step::NotSent), rows with Rule::None,
// and WrittenBy rows, whose code is null.
std::span<const ParamDef* const> SendOrder() {
  static const auto order = [] {
    std::vector<const ParamDef*> rows;
    for (const ParamDef& p : kRows)
      if (p.step != Step::NotSent && p.rule != Rule::None && p.rule != Rule::WrittenBy)
        rows.push_back(&p);
    // Orders by the Step enum's declared order, then by rank, and ties keep table order. Every
    // Formatting row has rank 0, so they go out as listed: prefix.order, prefix.code_id_enable,
    // code ID entries 00 to 41, then prefix.aim and the rows after it. The interface rows likewise
    // go out in table order.
    std::stable_sort(rows.begin(), rows.end(), [](const ParamDef* a, const ParamDef* b) {
      if (a->step != b->step) return a->step < b->step;
      return a->rank < b->rank;
    });
    return rows;
  }();
  return order;
}

std::span<const uint32_t> BaudCodeTable() {
  return kBaudCodes;
}

// Any out-of-range index, negative ones included, falls back to 9600; index 9 gives 230400.
uint32_t BaudFromAnswerIndex(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kAnswerBauds))) return 9600;
  return kAnswerBauds[index];
}

// A value outside the five listed enumerators falls through the switch to "?".
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Flag:
      return "flag";
    case Kind::Enum:
      return "enum";
    case Kind::Number:
      return "number";
    case Kind::Text:
      return "text";
    case Kind::BitSet:
      return "bitset";
  }
  return "?";
}

}  // namespace params
