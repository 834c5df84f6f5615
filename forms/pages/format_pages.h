#pragma once

#include <cstdint>
#include <vector>

#include "forms/leaf_form.h"
#include "params/catalogue.h"
#include "params/code_types.h"

namespace forms {

class CCodeIdList;

// The text a user adds before or after the data, shown as text or as hex bytes: its catalogue
// row and which controls edit it.
struct UserTextField {
  const char* row;
  int enableId, labelId, editId, hexId;
  int clearedBytes;  // bytes zeroed from the text's start when a new text is written
  int storedMax;     // the most bytes the block takes from the editor
};

// A page with a user text (Prefix, Suffix): the text/hex switch, the enabling rule of its
// "Enable" box, and the text stored with its length.
class CUserTextForm : public CLeafForm {
 public:
  // Text display shows as many characters as the block keeps; hex display 40 bytes.
  static constexpr int kHexLimit = 40;

  CUserTextForm(const char* title, PageTable table, UserTextField field);
  void OnInitialUpdate() override;
  bool HexDisplay() const { return hex_; }

 protected:
  void LoadControls() override;
  void StoreControls() override;
  void UpdateEnables() override;
  // The current copy of the text's block; nullptr when the session has none.
  uint32_t* TextBlock() const;

 private:
  void OnEnableClicked(wxCommandEvent& event);
  void OnHexClicked(wxCommandEvent& event);
  void ShowText(const uint8_t* bytes, int count);
  const params::ParamDef& TextRow() const;

  UserTextField field_;
  bool hex_ = false;
  // What the editor was last given, so that bytes it cannot show as text (invalid UTF-8) are
  // kept as long as the user does not edit them.
  std::vector<uint8_t> shownBytes_;
  wxString shownText_;
};

// "Prefix": order of the prefixes, AIM prefix, the Code ID table and the user prefix.
class CPrefix : public CUserTextForm {
 public:
  enum Id {
    kRadioFirstOrder = 2106,
    kCheckAim = 1002,
    kCheckUserPrefix = 1003,
    kCheckHex = 1004,
    kButtonLoadDefaultCodeId = 1007,
    kCheckCodeId = 2116,
    kEditContent = 2125,
    kListCodeId = 1233,
  };
  static constexpr int kBlock = params::kPrefixBlockId;
  static constexpr int kFirstCodeIdSlot = params::kCodeIdFirstSlot;

  CPrefix();
  void OnInitialUpdate() override;
  CCodeIdList* CodeIdList() const;
  // "Load Default Code ID": the device restores its code IDs and the table is read again.
  void LoadDefaultCodeIds();

 protected:
  void LoadControls() override;
  void StoreControls() override;

 private:
  void FillCodeIdList(const uint32_t* block);
  void StoreCodeIds(uint32_t* block);
};

// "Suffix": the user suffix.
class CSuffix : public CUserTextForm {
 public:
  enum Id { kCheckEnable = 1198, kEditContent = 1200, kCheckHex = 1002 };
  CSuffix();
};

// "Stop Suffix": up to two terminator characters.
class CTeminatorsForm : public CLeafForm {
 public:
  enum Id { kCheckEnable = 1201, kListFirst = 2129, kListSecond = 2130 };
  CTeminatorsForm();
  void OnInitialUpdate() override;

 protected:
  void LoadControls() override;
  void UpdateEnables() override;
};

}  // namespace forms
