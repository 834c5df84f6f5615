#pragma once

#include <cstdint>
#include <string>

#include <wx/textctrl.h>

namespace forms {

// The edit control of every page: free text of limited length, hex bytes ("41 42 "), or an
// unsigned decimal value with a maximum. Every change the user makes is rewritten at once into
// the canonical form of the mode, so what the control shows is always what it will return.
class CValueEdit : public wxTextCtrl {
 public:
  enum Mode { kNone = 0, kText = 1, kHex = 2, kDecimal = 3 };
  static constexpr int kMaxLimit = 4096;

  CValueEdit(wxWindow* parent, wxWindowID id, long style = 0);

  void SetMode(Mode mode) { mode_ = mode; }
  Mode GetMode() const { return mode_; }
  // Bytes (text and hex modes), clamped to 1..4096.
  void SetLimit(int limit);
  int Limit() const { return limit_; }
  void SetMaximum(uint32_t maximum) { maximum_ = maximum; }

  // count < 1 empties the control; otherwise at most the limit is shown.
  void SetBytes(const uint8_t* data, int count);
  // Text mode: at most max characters; hex mode: the parsed bytes, at most max. Returns count.
  int GetBytes(uint8_t* buffer, int max) const;
  // Decimal mode; a value over the maximum is ignored.
  void SetUnsigned(uint32_t value);
  // Decimal mode: 0 for an empty field or any character that is not a digit.
  uint32_t GetUnsigned() const;

  // The rewriting rules, usable without a window.
  static std::string NormaliseText(const std::string& text, int limit);
  // Returns false when text holds a character that is neither a hex digit nor a space.
  static bool NormaliseHex(const std::string& text, int limit, std::string* out);
  static std::string NormaliseDecimal(const std::string& text, uint32_t maximum);
  static int ParseHexBytes(const std::string& text, uint8_t* buffer, int max);

 private:
  void OnTextChanged(wxCommandEvent& event);
  void Rewrite(const std::string& text, long caret);

  Mode mode_ = kNone;
  int limit_ = 0;
  uint32_t maximum_ = 0xFFFFFFFFu;
  // The last text accepted in hex mode, restored when an invalid character is typed.
  std::string lastValid_;
  bool selfChange_ = false;
};

}  // namespace forms
