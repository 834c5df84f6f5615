/*
 * A text control with four modes. kText cuts input to a byte limit; kHex keeps it as upper-case
 * hex bytes, each followed by a space; kDecimal keeps a leading run of digits no greater than
 * maximum_; kNone leaves it alone. Each text event goes to OnTextChanged, which normalises the
 * text and puts it back through Rewrite; Rewrite raises selfChange_ only around its own
 * ChangeValue. SetBytes and GetBytes convert between the shown text and raw bytes, and SetUnsigned
 * and GetUnsigned between the text and a number.
 */
#include "forms/value_edit.h"

#include <algorithm>
#include <cctype>

#include "common/hex.h"

namespace forms {

CValueEdit::CValueEdit(wxWindow* parent, wxWindowID id, long style)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style) {
  Bind(wxEVT_TEXT, &CValueEdit::OnTextChanged, this);
}

// Only text and hex modes take a limit, and it is clamped to 1..kMaxLimit, so 0 becomes 1.
void CValueEdit::SetLimit(int limit) {
  if (mode_ != kText && mode_ != kHex) return;
  limit_ = std::clamp(limit, 1, kMaxLimit);
}

// A limit of zero or less means no cut; otherwise the first limit bytes are kept, counted in bytes
// rather than characters.
std::string CValueEdit::NormaliseText(const std::string& text, int limit) {
  if (limit <= 0 || static_cast<int>(text.size()) <= limit) return text;
  return text.substr(0, limit);
}

// Returns false on any character that is neither a hex digit nor a space. Spaces in the input are
// dropped and put back after each byte. For example, "a1b" becomes "A1 B", the trailing "B" being
// a pair still in progress. maxChars is limit times 3 because each byte shows as three characters,
// so with limit 2, "112233" becomes "11 22 ".
bool CValueEdit::NormaliseHex(const std::string& text, int limit, std::string* out) {
  out->clear();
  const size_t maxChars = static_cast<size_t>(limit > 0 ? limit : kMaxLimit) * 3;
  int bytes = 0;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if (!common::IsHexDigit(static_cast<unsigned char>(c))) return false;
    if (limit > 0 && bytes >= limit) break;
    if (i + 1 < text.size() && common::IsHexDigit(static_cast<unsigned char>(text[i + 1]))) {
      out->push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      out->push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1]))));
      out->push_back(' ');
      i += 2;
      ++bytes;
    } else if (i + 1 < text.size()) {
      // A lone digit before a space (the only other character accepted) is a byte of its own.
      if (text[i + 1] != ' ') return false;
      out->push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      out->push_back(' ');
      i += 2;
      ++bytes;
    } else {
      // The first digit of a pair still being typed.
      out->push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      ++i;
    }
    if (out->size() >= maxChars) break;
  }
  if (out->size() > maxChars) out->resize(maxChars);
  return true;
}

// Keeps the longest leading run of digits whose value stays within maximum, stopping at the first
// non-digit or at the digit that would exceed it; a value of zero shows as empty. With maximum
// 255: "300" becomes "30", "12x4" becomes "12" and "0" becomes "".
std::string CValueEdit::NormaliseDecimal(const std::string& text, uint32_t maximum) {
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const uint64_t next = value * 10 + static_cast<uint64_t>(c - '0');
    if (next > maximum) break;
    value = next;
  }
  return value == 0 ? std::string() : std::to_string(value);
}

// Skips spaces, reads a pair of digits as one byte and a lone digit as a byte of its own, and
// stops at a non-hex character or after max bytes; for example, "A1 B" gives 0xA1 and 0x0B.
int CValueEdit::ParseHexBytes(const std::string& text, uint8_t* buffer, int max) {
  int count = 0;
  size_t i = 0;
  while (i < text.size() && count < max) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const int high = common::HexDigitValue(static_cast<unsigned char>(text[i]));
    if (high < 0) break;
    const int low =
        i + 1 < text.size() ? common::HexDigitValue(static_cast<unsigned char>(text[i + 1])) : -1;
    if (low >= 0) {
      buffer[count++] = static_cast<uint8_t>(high * 16 + low);
      i += 2;
    } else {
      buffer[count++] = static_cast<uint8_t>(high);
      i += 1;
    }
  }
  return count;
}

// The caret is clamped to the end of the new text and scrolled into view.
void CValueEdit::Rewrite(const std::string& text, long caret) {
  selfChange_ = true;
  ChangeValue(wxString::FromUTF8(text));
  selfChange_ = false;
  const long length = GetLastPosition();
  SetInsertionPoint(std::clamp(caret, 0L, length));
  ShowPosition(GetInsertionPoint());
}

// event.Skip comes first so other handlers still receive the event. In hex mode an invalid
// character restores lastValid_ and puts the caret one place back, where that character went in.
// Decimal mode moves the caret to the end, since digits may have been dropped anywhere in the
// text.
void CValueEdit::OnTextChanged(wxCommandEvent& event) {
  event.Skip();
  if (selfChange_) {
    selfChange_ = false;
    return;
  }
  const std::string text = GetValue().utf8_string();
  const long caret = GetInsertionPoint();
  switch (mode_) {
    case kText: {
      // The limit counts bytes of the stored text, so cut on a character boundary.
      wxString shown = GetValue();
      // Characters are removed from the end one at a time until the UTF-8 size fits, so a
      // multi-byte character is never split. For example, with limit 3, "ab" plus a two-byte
      // character (4 bytes) loses that whole character.
      while (static_cast<int>(shown.utf8_string().size()) > limit_ && !shown.empty())
        shown.RemoveLast();
      if (shown != GetValue()) Rewrite(shown.utf8_string(), caret);
      break;
    }
    case kHex: {
      std::string out;
      if (!NormaliseHex(text, limit_, &out)) {
        Rewrite(lastValid_, caret - 1);
        break;
      }
      lastValid_ = out;
      if (out != text) Rewrite(out, caret);
      break;
    }
    case kDecimal: {
      const std::string out = NormaliseDecimal(text, maximum_);
      if (out != text) Rewrite(out, static_cast<long>(out.size()));
      break;
    }
    case kNone:
      break;
  }
}

// A count below 1 or null data empties the control. When a limit is set, at most limit_ bytes are
// shown. In hex mode each byte becomes two hex digits and a space, and the result is kept as
// lastValid_. The caret goes to the end, counted in characters rather than bytes.
void CValueEdit::SetBytes(const uint8_t* data, int count) {
  if (count < 1 || !data) {
    lastValid_.clear();
    Rewrite(std::string(), 0);
    return;
  }
  const int shown = limit_ > 0 ? std::min(count, limit_) : count;
  std::string text;
  if (mode_ == kHex) {
    for (int i = 0; i < shown; ++i) {
      text.push_back(common::HexDigitChar(data[i] >> 4));
      text.push_back(common::HexDigitChar(data[i] & 0x0F));
      text.push_back(' ');
    }
    lastValid_ = text;
  } else {
    // Text slots end at their first NUL.
    const auto* end = std::find(data, data + shown, uint8_t{0});
    text.assign(reinterpret_cast<const char*>(data), end - data);
  }
  Rewrite(text, static_cast<long>(wxString::FromUTF8(text).length()));
}

// Hex mode parses the shown digits back into bytes; other modes copy at most max UTF-8 bytes and
// add no NUL.
int CValueEdit::GetBytes(uint8_t* buffer, int max) const {
  if (!buffer || max <= 0) return 0;
  const std::string text = GetValue().utf8_string();
  if (mode_ == kHex) return ParseHexBytes(text, buffer, max);
  const int count = std::min(static_cast<int>(text.size()), max);
  std::copy_n(text.begin(), count, buffer);
  return count;
}

// A value above maximum_ is ignored, leaving the text as it was.
void CValueEdit::SetUnsigned(uint32_t value) {
  if (value > maximum_) return;
  Rewrite(std::to_string(value), 0);
}

// Empty text, any non-digit, or a value beyond 32 bits gives 0.
uint32_t CValueEdit::GetUnsigned() const {
  const std::string text = GetValue().utf8_string();
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > 0xFFFFFFFFu) return 0;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace forms
