#pragma once

#include <cstdint>
#include <vector>

class wxWindow;

namespace params {
struct ParamDef;
}

namespace forms {

enum class ControlKind {
  kGroupBox,  // a box around the controls that name it as their box
  kLabel,
  kCheckBox,  // bound: slot != 0
  kRadio,     // bound: slot == value; the first radio of a group has firstOfGroup
  kButton,
  kDecimal,    // CValueEdit, unsigned decimal up to maximum; bound: the slot
  kText,       // CValueEdit, text of at most limit bytes; bound: slots holding the text
  kHex,        // CValueEdit, hex bytes
  kMultiLine,  // read-only multi-line text
  kChoice,     // drop-down list of `items`; bound: the slot is the selected index
  kListBox,    // multiple-selection list of `items`; bound: bit k of the slot = entry k selected
  kCustom,     // made by `create`; loaded and stored by the page's own code
};

// Where a control's value lives: a slot of a parameter block, or for a text control its
// catalogue row (read and written with the row's accessors, length included). block 0: not bound.
struct SlotBinding {
  int block = 0;
  int slot = 0;
  uint32_t value = 0;                     // radio: the slot value this button stands for
  const params::ParamDef* row = nullptr;  // the catalogue row, when bound by name
};

// One control of a page, as its template describes it. The id becomes the window id, so a
// control is found by the id of its template. Layout: a box sits in page column `column`; the
// other controls sit at (row, column) of the grid inside their box (box 0: the page itself).
struct ControlSpec {
  int id = 0;
  ControlKind kind = ControlKind::kLabel;
  const char* caption = nullptr;  // English caption key
  const char* tooltip = nullptr;  // English help text
  int box = 0;
  int row = 0;
  int column = 0;
  int span = 1;
  SlotBinding bind;
  uint32_t maximum = 0xFFFFFFFFu;  // decimal edits
  int limit = 0;                   // text and hex edits (bytes)
  bool firstOfGroup = false;       // radios
  bool readOnly = false;
  bool disabled = false;           // created disabled: the setting has no code of its own
  std::vector<const char*> items;  // lists: entries shown as they are (not translated)
  wxWindow* (*create)(wxWindow* parent, int id) = nullptr;  // kCustom
};

using PageTable = std::vector<ControlSpec>;

}  // namespace forms
