/*
 * Decodes one device answer into the ParameterStore. DecodeAnswer copies the payload into a
 * zero-padded Answer and dispatches on the query's first character. ApplyRows reads plain
 * catalogue fields by their ReadKind, while the other decoders fill fixed rows looked up once in
 * SpecialRows. A malformed answer returns false. Rows set before a failure inside ApplyRows stay
 * set. AnswerNamesQuery lets a caller check that a payload answers a given query before decoding
 * it.
 */
#include "params/answer_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "common/hex.h"
#include "params/code_types.h"

namespace params {
namespace {

// DecodeAnswer refuses any answer longer than this.
constexpr int kMaxLen = 512;

// The answer as the receive area holds it: bytes beyond LEN read as 0, so an answer that is
// shorter than its decoder expects never reads outside the frame.
class Answer {
 public:
  Answer(const uint8_t* payload, int len) : len_(len) {
    // The copy is clamped, so a negative length copies nothing. Every byte past the copy stays 0.
    std::memcpy(bytes_.data(), payload, static_cast<size_t>(std::clamp(len, 0, kMaxLen)));
  }
  int Len() const { return len_; }
  // Any index outside the 1024-byte area also reads 0, so offsets taken from answer bytes never
  // read out of bounds.
  uint8_t operator[](int i) const { return i >= 0 && i < int(bytes_.size()) ? bytes_[i] : 0; }
  // count ASCII digits from byte `at`; false on anything else.
  bool Digits(int at, int count, uint32_t* value) const {
    // Digits "1500" from at give 1500. The longest run used here is seven digits, at most 9999999,
    // which fits in 32 bits.
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
      const uint8_t c = (*this)[at + i];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
  }
  // Little-endian: bytes 01 02 00 00 give 0x0201 = 513.
  uint32_t Word(int at) const {
    return uint32_t((*this)[at]) | uint32_t((*this)[at + 1]) << 8 |
           uint32_t((*this)[at + 2]) << 16 | uint32_t((*this)[at + 3]) << 24;
  }
  // `count` bytes from byte `at`; none when count is not positive.
  std::string Bytes(int at, int count) const {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((*this)[at + i]));
    return bytes;
  }
  // A 4-digit hexadecimal group; any other character makes it 0.
  uint32_t HexGroup(int at) const {
    // "00FF" gives 255. A group with one non-hex character is 0 as a whole, not a partial value.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = common::HexDigitValue((*this)[at + i]);
      if (d < 0) return 0;
      v = v * 16 + uint32_t(d);
    }
    return v;
  }

 private:
  int len_;
  // Generous room: the prefix/suffix answer addresses bytes up to 4 + 255 + 255.
  std::array<uint8_t, 1024> bytes_{};
};

// The rows the rules below fill, looked up once.
struct SpecialRows {
  const ParamDef& codeMacroMode = Row("code_macro.mode");
  const ParamDef& qrMode = Row("qr.mode");
  const ParamDef& pdfMode = Row("pdf417.mode");
  const ParamDef& pdfDirection = Row("pdf417.direction");
  const ParamDef& pdfMirror = Row("pdf417.mirror");
  const ParamDef& dmMode = Row("datamatrix.mode");
  const ParamDef& dmDirection = Row("datamatrix.direction");
  const ParamDef& dmEcs129 = Row("datamatrix.ecs129");
  const ParamDef& dmAddInfoCode = Row("datamatrix.add_info_code");
  const ParamDef& dmMirror = Row("datamatrix.mirror");
  const ParamDef& dmRectangular = Row("datamatrix.rectangular");
  const ParamDef& prefixOrder = Row("prefix.order");
  const ParamDef& prefixAim = Row("prefix.aim");
  const ParamDef& prefixEnable = Row("prefix.user_enable");
  const ParamDef& prefixText = Row("prefix.user_text");
  const ParamDef& suffixEnable = Row("suffix.user_enable");
  const ParamDef& suffixText = Row("suffix.user_text");
  const ParamDef& codeIdEnable = Row("prefix.code_id_enable");
  const ParamDef& terminatorEnable = Row("terminator.enable");
  const ParamDef& terminatorCount = Row("terminator.count");
  const ParamDef& terminatorFirst = Row("terminator.first");
  const ParamDef& terminatorSecond = Row("terminator.second");
  const ParamDef& readMode = Row("readmode.mode");
  const ParamDef& sensitivity = Row("readmode.sensitivity");
  const ParamDef& sensitivityValue = Row("readmode.sensitivity_value");
  const ParamDef& timeout = Row("readmode.timeout_ms");
  const ParamDef& sameCodeDelay = Row("readmode.same_code_delay_ms");
  const ParamDef& completeDelay = Row("readmode.complete_delay");
  const ParamDef& oscillating = Row("readmode.oscillating");
  const ParamDef& oscillatingMs = Row("readmode.oscillating_ms");
  const ParamDef& powerOnInfo = Row("device.power_on_info");
  const ParamDef& firmware = Row("device.firmware_version");
  const ParamDef& imageSizeClass = Row("image.size_class");
};

const SpecialRows& Rows() {
  // The rows are looked up once, on the first call.
  static const SpecialRows rows;
  return rows;
}

// The text row an "H" query reads.
const ParamDef* DeviceTextRow(uint32_t index) {
  // Index 3 gives "H030". Only a row of kind Text with that query is returned.
  const std::string query = "H0" + std::to_string(index) + "0";
  for (const ParamDef& p : Catalogue())
    if (p.query == query && p.kind == Kind::Text) return &p;
  return nullptr;
}

// Applies every row of the table that reads a plain field of this query.
bool ApplyRows(ParameterStore& s, std::string_view query, const Answer& a) {
  bool any = false;
  // The mask is bytes 1 to 4, read once for every MaskBit row of the query.
  const uint32_t mask = a.Word(1);
  for (const ParamDef& p : Catalogue()) {
    if (p.query != query) continue;
    uint32_t v = 0;
    switch (p.readKind) {
      case ReadKind::MaskBit:
        v = (mask >> p.readShift) & 1;
        break;
      case ReadKind::Bits:
        v = (a[p.readByte] >> p.readShift) & p.readMask;
        break;
      case ReadKind::Mode:
        // Mode values are capped at 2: a raw 3 is stored as 2.
        v = std::min<uint32_t>((a[p.readByte] >> p.readShift) & p.readMask, 2);
        break;
      case ReadKind::Digit:
        // A non-digit ends the whole answer with false. Rows set earlier in this loop keep their
        // new values.
        if (!a.Digits(p.readByte, 1, &v)) return false;
        break;
      case ReadKind::Word:
        v = a.Word(p.readByte);
        break;
      default:
        // Other read kinds are not plain fields and are filled by the special decoders.
        continue;
    }
    s.Set(p, v);
    any = true;
  }
  // False when no catalogue row carries this query.
  return any;
}

bool IndexFromAnswer(const Answer& a, uint32_t limit, uint32_t* index) {
  // Two ASCII digits at bytes 1 and 2: "C32..." gives 32. The index must not exceed limit.
  return a.Digits(1, 2, index) && *index <= limit;
}

// IndexedQuery('C', 7, true) gives "C070". The two-digit form assumes index < 100.
std::string IndexedQuery(char letter, uint32_t index, bool trailingZero) {
  std::string q(1, letter);
  q += char('0' + index / 10);
  q += char('0' + index % 10);
  if (trailingZero) q += '0';
  return q;
}

bool DecodeSerialSettings(ParameterStore& s, const Answer& a) {
  // b4 bits 0-3 give the baud index, bits 4-5 the parity and bit 6 two stop bits. b3 bit 0 and b4
  // bit 7 form the data bits: b3 = 1 and b4 = 0x80 give 1*2 + 1 + 5 = 8.
  const uint8_t b3 = a[3], b4 = a[4];
  s.Set(Row("interface.baud"), BaudFromAnswerIndex(b4 & 15));
  s.Set(Row("interface.parity"), (b4 >> 4) & 3);
  s.Set(Row("interface.stop_bits"), (b4 & 0x40) ? 2 : 1);
  s.Set(Row("interface.data_bits"), uint32_t((b3 & 1) * 2 + ((b4 >> 7) & 1)) + 5);
  // The type is read from the store, not from this answer. The keyboard and Bluetooth branches
  // follow whatever the store holds at this point.
  const uint32_t type = s.Get(Row("interface.type"));
  if (type == 2) {
    // Under the keyboard interface every keyboard setting is taken as 1.
    for (const ParamDef& def : Catalogue())
      if (def.name.starts_with("keyboard.")) s.Set(def, 1);
  } else if (type == 4) {
    // A Bluetooth device always reports these; the lengths are kept as they are.
    for (const auto& [row, text] :
         {std::pair{"bluetooth.name", "CJ JJOO"}, std::pair{"bluetooth.password", "472913"}}) {
      const ParamDef& def = Row(row);
      SetRowField(s.Block(def.block), def, text);
    }
    s.Set(Row("bluetooth.need_password"), 1);
  }
  return true;
}

bool DecodePrefixSuffix(ParameterStore& s, const Answer& a) {
  const SpecialRows& rows = Rows();
  // Each text stores with its length, cut to what its field holds.
  const int n = a[2];
  // The suffix is placed after the prefix. With n = 2, the prefix is bytes 3-4, the suffix enable
  // byte 5, the length m byte 6 and the suffix text starts at 7.
  const int m = a[4 + n];
  s.Set(rows.prefixEnable, a[1]);
  s.SetText(rows.prefixText, a.Bytes(3, n));
  s.Set(rows.suffixEnable, a[3 + n]);
  s.SetText(rows.suffixText, a.Bytes(5 + n, m));
  return true;
}

bool DecodeCodeId(ParameterStore& s, const Answer& a, bool codeIdReload) {
  // Outside a reload, the enable byte must be 0 or 1. During a reload it is neither checked nor
  // stored, and only the ID text is replaced.
  if (!codeIdReload && a[1] > 1) return false;
  uint32_t index = 0;
  if (!a.Digits(2, 2, &index) || index >= uint32_t(kCodeTypeCount)) return false;
  if (!codeIdReload) s.Set(Rows().codeIdEnable, a[1]);
  // The answer length decides the ID text: 5 gives one character from byte 4, 6 gives two, and any
  // other length an empty text.
  const int chars = a.Len() == 5 ? 1 : a.Len() == 6 ? 2 : 0;
  s.SetText(CodeIdEntryRow(static_cast<int>(index)), a.Bytes(4, chars));
  return true;
}

bool DecodeLengths(ParameterStore& s, const Answer& a) {
  uint32_t index = 0;
  if (!IndexFromAnswer(a, 41, &index)) return false;
  // These indexes are accepted without storing anything.
  switch (index) {
    case 0:
    case 4:
    case 5:
    case 6:
    case 7:
    case 31:
      return true;
    default:
      break;
  }
  const std::string query = IndexedQuery('A', index, false);
  bool known = false;
  for (const ParamDef& p : Catalogue()) {
    if (p.query != query) continue;
    // The maximum is the hex group at bytes 3-6 and the minimum the group at 7-10: "0014" stores
    // 20.
    if (p.readKind == ReadKind::LengthMax) s.Set(p, a.HexGroup(3)), known = true;
    if (p.readKind == ReadKind::LengthMin) s.Set(p, a.HexGroup(7)), known = true;
  }
  return known;
}

// out needs one slot per position. The first non-digit returns false.
bool DecodeDigits(const Answer& a, std::initializer_list<int> at, uint32_t* out) {
  int n = 0;
  for (int i : at)
    if (!a.Digits(i, 1, &out[n++])) return false;
  return true;
}

bool DecodeOptions(ParameterStore& s, const Answer& a) {
  uint32_t index = 0;
  if (!IndexFromAnswer(a, 41, &index)) return false;
  const SpecialRows& rows = Rows();
  uint32_t d[6] = {};
  switch (index) {
    case 32:  // PDF417: mode, or mode, direction and mirror
      // Length 4 carries the mode only, and direction and mirror are reset to 0. Length 6 carries
      // all three. Any other length is refused.
      if (a.Len() == 4) {
        if (!DecodeDigits(a, {3}, d)) return false;
        s.Set(rows.pdfMode, std::min<uint32_t>(d[0], 2));
        s.Set(rows.pdfDirection, 0);
        s.Set(rows.pdfMirror, 0);
        return true;
      }
      if (a.Len() == 6) {
        if (!DecodeDigits(a, {3, 4, 5}, d)) return false;
        s.Set(rows.pdfMode, std::min<uint32_t>(d[0], 2));
        s.Set(rows.pdfDirection, d[1]);
        s.Set(rows.pdfMirror, d[2]);
        return true;
      }
      return false;
    case 33:
      if (!DecodeDigits(a, {3}, d)) return false;
      s.Set(rows.qrMode, std::min<uint32_t>(d[0], 2));
      return true;
    case 35:  // Data Matrix
      if (a.Len() == 4) {
        if (!DecodeDigits(a, {3}, d)) return false;
        s.Set(rows.dmMode, std::min<uint32_t>(d[0], 2));
        for (const ParamDef* def : {&rows.dmDirection, &rows.dmEcs129, &rows.dmAddInfoCode,
                                    &rows.dmMirror, &rows.dmRectangular})
          s.Set(*def, 0);
        return true;
      }
      // Digits at 3, 4, 5, 6 and 8 give mode, direction, mirror, ECS 129 and add-info. Byte 7 is
      // checked apart because it is stored inverted: '1' becomes 0 and '0' becomes 1.
      if (a.Len() == 9) {
        if (!DecodeDigits(a, {3, 4, 5, 6, 8}, d)) return false;
        if (a[7] != '0' && a[7] != '1') return false;
        s.Set(rows.dmMode, std::min<uint32_t>(d[0], 2));
        s.Set(rows.dmDirection, d[1]);
        s.Set(rows.dmMirror, d[2]);
        s.Set(rows.dmEcs129, d[3]);
        s.Set(rows.dmRectangular, uint32_t('1' - a[7]));  // the device reports it inverted
        s.Set(rows.dmAddInfoCode, d[4]);
        return true;
      }
      return false;
    case 34:
    case 36:
    case 39:
    case 41:
      // These indexes are accepted without storing anything.
      return true;
    default:
      break;
  }
  // Every other index is read through the catalogue rows of query "Cxx0".
  return ApplyRows(s, IndexedQuery('C', index, true), a);
}

bool DecodeReadMode(ParameterStore& s, const Answer& a) {
  uint32_t index = 0, v = 0;
  if (!a.Digits(1, 2, &index)) return false;
  const SpecialRows& rows = Rows();
  switch (index) {
    case 0:
      // Index 0 carries the mode digit at byte 3, bounded by the row's maximum.
      if (!a.Digits(3, 1, &v) || v > rows.readMode.max) return false;
      s.Set(rows.readMode, v);
      return true;
    case 2:
      // A value comes only with the programmed sensitivity (its last choice).
      if (!a.Digits(4, 2, &v)) return false;
      s.Set(rows.sensitivity, rows.sensitivity.max);
      s.Set(rows.sensitivityValue, v);
      return true;
    case 3:
      // Seven digits at bytes 5-11. Byte 3 '0' stores the timeout. Byte 3 '1' with byte 4 '1' and
      // digits "0001500" sets the complete-delay flag to 1 and the same-code delay to 1500.
      if (!a.Digits(5, 7, &v)) return false;
      if (a[3] == '0') {
        if (v > rows.timeout.max) return false;
        s.Set(rows.timeout, v);
        return true;
      }
      if (a[3] == '1' && (a[4] == '0' || a[4] == '1')) {
        if (v > rows.sameCodeDelay.max) return false;
        s.Set(rows.completeDelay, uint32_t(a[4] - '0'));
        s.Set(rows.sameCodeDelay, v);
        return true;
      }
      return false;
    default:
      return false;
  }
}

bool DecodeDeviceInfo(ParameterStore& s, const Answer& a) {
  uint32_t index = 0, length = 0;
  // The index must be 0 to 6; 0 carries the power-on flag as '0' or '1' at byte 3.
  if (!IndexFromAnswer(a, 6, &index)) return false;
  if (index == 0) {
    if (a[3] != '0' && a[3] != '1') return false;
    s.Set(Rows().powerOnInfo, uint32_t(a[3] - '0'));
    return true;
  }
  const ParamDef* text = DeviceTextRow(index);
  if (!text) return true;  // the index the device answers without a field
  // The text length is two digits at bytes 3-4 and the text starts at byte 5. A length above the
  // row's maximum is refused.
  if (!a.Digits(3, 2, &length) || length > text->max) return false;
  s.SetText(*text, a.Bytes(5, int(length)));
  return true;
}

bool DecodeImageSize(ParameterStore& s, const Answer& a) {
  uint32_t w = 0, h = 0;
  if (!a.Digits(3, 4, &w) || !a.Digits(7, 4, &h)) return false;
  uint32_t sizeClass;
  // Only these three sizes map to a class.
  if (w == 640 && h == 480)
    sizeClass = 0;
  else if (w == 752 && h == 480)
    sizeClass = 1;
  else if (w == 1280 && h == 1024)
    sizeClass = 2;
  else
    return true;  // another size leaves the class as it is
  s.Set(Rows().imageSizeClass, sizeClass);
  return true;
}

}  // namespace

bool AnswerNamesQuery(std::string_view query, const uint8_t* payload, int len) {
  // The first byte must equal the query's first character.
  if (query.empty() || len < 1 || payload[0] != static_cast<uint8_t>(query[0])) return false;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // A query without two digits after its letter matches on the letter alone.
  if (query.size() < 3 || !isDigit(query[1]) || !isDigit(query[2])) return true;
  // For "8" queries the index digits sit at bytes 2-3, after the enable byte: query "805" matches
  // '8', any byte, '0', '5'.
  const int at = query[0] == '8' ? 2 : 1;
  return len >= at + 2 && payload[at] == static_cast<uint8_t>(query[1]) &&
         payload[at + 1] == static_cast<uint8_t>(query[2]);
}

bool DecodeAnswer(ParameterStore& s, std::string_view query, const uint8_t* payload, int len,
                  bool codeIdReload) {
  if (query.empty() || len < 0 || len > kMaxLen) return false;
  const char letter = query[0];
  // Letters outside '0' to 'M' are refused. Those inside but not listed below fall to the default
  // and also return false.
  if (letter < '0' || letter > 'M') return false;
  const Answer a(payload, len);
  uint32_t v = 0;
  switch (letter) {
    case '0':
      return DecodeSerialSettings(s, a);
    case '2':
      return ApplyRows(s, "2", a);
    case '3':
      return ApplyRows(s, "3", a);
    case '5':
      return ApplyRows(s, "5", a);
    case '6': {
      // The device counts the macro modes from 1; 0 would not name a mode.
      const uint32_t word = a.Word(1);
      // Device values 1 to 3 store modes 0 to 2.
      if (word < 1 || word > 3) return false;
      s.Set(Rows().codeMacroMode, word - 1);
      return true;
    }
    case '7':
      return DecodePrefixSuffix(s, a);
    case '8':
      return DecodeCodeId(s, a, codeIdReload);
    case '9':
      if (!a.Digits(1, 1, &v) || v > Rows().prefixAim.max) return false;
      s.Set(Rows().prefixAim, v);
      return true;
    case '@': {
      const SpecialRows& rows = Rows();
      // Byte 1 is the enable flag and byte 2 the count. The terminator characters at bytes 3 and 4
      // are stored only as far as the count reaches; unused slots are set to 0.
      const uint8_t on = a[1], count = a[2];
      if (on > 1 || count > rows.terminatorCount.max) return false;
      s.Set(rows.terminatorEnable, on);
      s.Set(rows.terminatorCount, count);
      s.Set(rows.terminatorFirst, count >= 1 ? a[3] : 0);
      s.Set(rows.terminatorSecond, count == 2 ? a[4] : 0);
      return true;
    }
    case 'A':
      return DecodeLengths(s, a);
    case 'B':
      if (!a.Digits(1, 1, &v) || v > Rows().prefixOrder.max) return false;
      s.Set(Rows().prefixOrder, v);
      return true;
    case 'C':
      return DecodeOptions(s, a);
    case 'D':
      return DecodeReadMode(s, a);
    case 'F':
      // 'F' answers are accepted with nothing stored.
      return true;
    case 'G':
      // The firmware text is everything after the letter. With len 0 the count is -1, and Bytes
      // returns an empty text.
      s.SetText(Rows().firmware, a.Bytes(1, len - 1));
      return true;
    case 'H':
      return DecodeDeviceInfo(s, a);
    case 'I':
      return ApplyRows(s, "I", a);
    case 'L':
      return DecodeImageSize(s, a);
    case 'M': {
      const SpecialRows& rows = Rows();
      // The interval is four digits at bytes 2-5. Oscillation is on only when byte 1 is '1'.
      if (!a.Digits(2, 4, &v) || v > rows.oscillatingMs.max) return false;
      s.Set(rows.oscillating, a[1] == '1' ? 1 : 0);
      s.Set(rows.oscillatingMs, v);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace params
