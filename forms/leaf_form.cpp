/*
 * Builds a configuration page from its control table, lays it out as one movable group, and copies
 * values between the controls and the session's parameter blocks. OnInitialUpdate creates the
 * controls once, registers them as the page group and loads them; entering a node loads them
 * again, and leaving or committing stores them back. StoreSlot and SetRowText raise changed_ on
 * any difference, which a leave shows as a "*" title and a commit clears. LoadControls and
 * StoreControls skip any binding whose block is missing or too small.
 */
#include "forms/leaf_form.h"

#include <algorithm>
#include <string>
#include <map>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "forms/config_session.h"
#include "forms/value_edit.h"
#include "params/catalogue.h"
#include "params/parameter_store.h"

namespace forms {
namespace {

// A null key gives an empty string, so a spec may leave its caption or tooltip unset.
wxString Tr(const char* english) {
  return english ? wxGetTranslation(wxString::FromUTF8(english)) : wxString();
}

constexpr int kGridGap = 6;
constexpr int kPageMargin = 8;
constexpr int kScrollStep = 10;

// Whether a binding lies inside a block of `slots` slots. A text control needs its row (the
// text goes through the row's accessors, its length with it).
bool Fits(const SlotBinding& bind, int slots) {
  if (bind.slot >= slots) return false;
  const params::ParamDef* row = bind.row;
  if (!row || row->kind != params::Kind::Text) return true;
  // The text's last byte must fall inside the block: byteOffset 10 with 7 bytes ends at byte 17,
  // and (17 + 3) / 4 = 5, so at least 5 slots are needed; the row's partner slot must also be
  // below slots.
  return (row->byteOffset + row->bytes + 3) / 4 <= slots && row->partner < slots;
}

bool TextControl(const ControlSpec& controlSpec) {
  return controlSpec.kind == ControlKind::kText || controlSpec.kind == ControlKind::kHex;
}

}  // namespace

CLeafForm::CLeafForm(const char* title, PageTable table)
    : title_(title), table_(std::move(table)) {}

void CLeafForm::OnInitialUpdate() {
  // A second call does nothing, so the controls are never built twice.
  if (initialised_) return;
  BuildControls();
  ArrangeControls();
  std::vector<int> ids;
  // Every table id goes in, group boxes included; AddGroup skips ids with no window, such as a
  // custom spec that made none.
  for (const auto& controlSpec : table_) ids.push_back(controlSpec.id);
  groups_.AddGroup(this, ids, kPageGroup);
  initialised_ = 1;
  LoadControls();
}

void CLeafForm::BuildControls() {
  auto* page = new wxBoxSizer(wxHORIZONTAL);
  std::map<int, wxBoxSizer*> columns;
  std::map<int, wxGridBagSizer*> grids;
  // Column and grid sizers are made on first use; the std::map keeps them in ascending key order,
  // which later sets the columns left to right.
  auto column = [&](int index) {
    auto& sizer = columns[index];
    if (!sizer) sizer = new wxBoxSizer(wxVERTICAL);
    return sizer;
  };
  auto gridOf = [&](int box) {
    auto& grid = grids[box];
    if (!grid) {
      // The page's own grid (box 0) goes straight into column 0; the grid of a box is placed
      // inside that box's sizer by the first loop.
      grid = new wxGridBagSizer(kGridGap, kGridGap * 2);
      if (box == 0) column(0)->Add(grid, 0, wxALL, kGridGap);
    }
    return grid;
  };
  // Boxes first, so that they lie under the controls drawn inside them.
  for (const auto& controlSpec : table_) {
    if (controlSpec.kind != ControlKind::kGroupBox) continue;
    // The box takes its spec's id, and its grid is keyed by that id, which is how other specs name
    // it in box.
    auto* box = new wxStaticBox(this, controlSpec.id, Tr(controlSpec.caption));
    auto* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    boxSizer->Add(gridOf(controlSpec.id), 1, wxEXPAND | wxALL, kGridGap);
    column(controlSpec.column)->Add(boxSizer, 0, wxEXPAND | wxALL, kGridGap);
  }
  for (const auto& controlSpec : table_) {
    wxWindow* control = nullptr;
    const wxString caption = Tr(controlSpec.caption);
    switch (controlSpec.kind) {
      case ControlKind::kGroupBox:
        continue;
      case ControlKind::kLabel:
        control = new wxStaticText(this, controlSpec.id, caption);
        break;
      case ControlKind::kCheckBox:
        control = new wxCheckBox(this, controlSpec.id, caption);
        break;
      case ControlKind::kRadio:
        // wxRB_GROUP starts a new radio group at this button; the radios after it join that group
        // until the next one with the flag.
        control = new wxRadioButton(this, controlSpec.id, caption, wxDefaultPosition, wxDefaultSize,
                                    controlSpec.firstOfGroup ? wxRB_GROUP : 0);
        break;
      case ControlKind::kButton:
        control = new wxButton(this, controlSpec.id, caption);
        break;
      case ControlKind::kChoice:
      case ControlKind::kListBox: {
        wxArrayString entries;
        for (const char* item : controlSpec.items) entries.Add(wxString::FromUTF8(item));
        if (controlSpec.kind == ControlKind::kChoice)
          control = new wxChoice(this, controlSpec.id, wxDefaultPosition, wxDefaultSize, entries);
        else
          control = new wxListBox(this, controlSpec.id, wxDefaultPosition, wxSize(-1, 110), entries,
                                  wxLB_MULTIPLE | wxLB_NEEDED_SB);
        break;
      }
      case ControlKind::kCustom:
        control = controlSpec.create ? controlSpec.create(this, controlSpec.id) : nullptr;
        // A custom spec without a factory, or whose factory returns null, gets no control, no
        // tooltip and no grid cell.
        if (!control) continue;
        break;
      case ControlKind::kMultiLine:
        control = new wxTextCtrl(this, controlSpec.id, wxEmptyString, wxDefaultPosition,
                                 wxSize(260, 90), wxTE_MULTILINE | wxTE_READONLY);
        break;
      case ControlKind::kDecimal:
      case ControlKind::kText:
      case ControlKind::kHex: {
        auto* edit = new CValueEdit(this, controlSpec.id);
        edit->SetMode(controlSpec.kind == ControlKind::kDecimal ? CValueEdit::kDecimal
                      : controlSpec.kind == ControlKind::kText  ? CValueEdit::kText
                                                                : CValueEdit::kHex);
        // Decimal edits take the spec's maximum; text and hex edits take the spec's limit, else
        // the bound row's max, else 0.
        if (controlSpec.kind == ControlKind::kDecimal)
          edit->SetMaximum(controlSpec.maximum);
        else
          edit->SetLimit(controlSpec.limit > 0  ? controlSpec.limit
                         : controlSpec.bind.row ? static_cast<int>(controlSpec.bind.row->max)
                                                : 0);
        edit->SetEditable(!controlSpec.readOnly);
        edit->SetMinSize(wxSize(controlSpec.kind == ControlKind::kDecimal ? 80 : 180, -1));
        control = edit;
        break;
      }
    }
    if (controlSpec.tooltip) control->SetToolTip(Tr(controlSpec.tooltip));
    if (controlSpec.disabled) control->Disable();
    // Labels and numbers keep their own size; the other controls fill their cell.
    const int flags =
        controlSpec.kind == ControlKind::kLabel || controlSpec.kind == ControlKind::kDecimal
            ? int{wxALIGN_CENTER_VERTICAL}
            : int{wxEXPAND};
    // The control sits at (row, column) of its box's grid, spanning span columns.
    gridOf(controlSpec.box)
        ->Add(control, wxGBPosition(controlSpec.row, controlSpec.column),
              wxGBSpan(1, controlSpec.span), flags);
  }
  for (auto& [index, sizer] : columns) page->Add(sizer, 0, wxALL, kPageMargin / 2);
  SetSizer(page);
  // The grid places the controls once; from then on the page group moves them as one.
  SetAutoLayout(false);
  // The page is placed once at its minimum size, which is kept as the design size that Relayout
  // never goes below.
  const wxSize size = page->CalcMin();
  page->SetDimension(wxPoint(0, 0), size);
  designWidth_ = size.x;
  designHeight_ = size.y;
}

void CLeafForm::Relayout() {
  FitToParent();
  const ControlGroup* group = groups_.Find(kPageGroup);
  if (!group) return;
  const wxSize client = GetClientSize();
  const int width = std::max(client.x, designWidth_);
  const int height = std::max(client.y, designHeight_);
  // The margin is half the spare width, held between 0 and 50: a width of 700 and a group 500 wide
  // give 100, clamped to 50; the vertical margin is likewise capped at 20.
  const int x = std::clamp((width - group->Width()) / 2, 0, 50);
  const int y = std::clamp((height - group->Height()) / 2, 0, 20);
  // MoveGroup places each control at its offset from the group's top-left, so this shifts the
  // whole page at once.
  groups_.MoveGroup(kPageGroup, x, y);
  // A window smaller than the page scrolls over it.
  SetScrollRate(kScrollStep, kScrollStep);
  // The virtual size covers the moved group plus a margin, so scrolling reaches its far edge when
  // the client is smaller.
  SetVirtualSize(x + group->Width() + kPageMargin, y + group->Height() + kPageMargin);
}

int CLeafForm::BuildNodes(NodeRecord* records, int capacity) {
  const int used = FillRecord(records, capacity, wxGetTranslation(PageTitle()));
  // When FillRecord used a record, the first one becomes this page's node and the page starts
  // unchanged; 0 leaves record_ as it was.
  if (used) {
    record_ = records;
    changed_ = false;
  }
  return used;
}

int CLeafForm::OnEnterNode(NodeRecord* record) {
  // Only when the base accepts the entry are enables updated and the controls reloaded from the
  // block.
  const int result = COVChildFormView::OnEnterNode(record);
  if (result) {
    UpdateEnables();
    LoadControls();
  }
  return result;
}

int CLeafForm::OnLeaveNode(NodeRecord* record) {
  const int result = COVChildFormView::OnLeaveNode(record);
  if (result) {
    // Every accepted leave stores the controls; the title gains "*" only when some value differed,
    // and keeps it until a commit.
    StoreControls();
    if (changed_) SetNodeTitle(ChangedTitle());
  }
  return result;
}

int CLeafForm::OnCommit() {
  // Storing first makes the last edits count; a commit always returns 1 and restores the plain
  // title only if changes were pending.
  StoreControls();
  if (changed_) {
    SetNodeTitle(PlainTitle());
    changed_ = false;
  }
  return 1;
}

int CLeafForm::OnRefresh() {
  LoadControls();
  return 1;
}

wxString CLeafForm::ChangedTitle() const {
  return wxGetTranslation(PageTitle()) + "*";
}
wxString CLeafForm::PlainTitle() const {
  return wxGetTranslation(PageTitle());
}

void CLeafForm::SetNodeTitle(const wxString& title) {
  // Only a filled record (kind 1) is renamed; the tree item, when there is one, gets the same
  // text.
  if (!record_ || record_->kind != 1) return;
  record_->title = title;
  if (wxTreeCtrl* tree = GetTree(); tree && record_->item.IsOk())
    tree->SetItemText(record_->item, title);
}

CValueEdit* CLeafForm::Edit(int id) const {
  // Only direct children are searched; a child with that id that is not a CValueEdit gives null.
  for (wxWindow* child : GetChildren())
    if (child->GetId() == id) return dynamic_cast<CValueEdit*>(child);
  return nullptr;
}

uint32_t* CLeafForm::BlockFor(int blockId, int* slots) const {
  IConfigSession* device = GetDevice();
  return device ? device->Block(blockId, slots) : nullptr;
}

void CLeafForm::StoreSlot(uint32_t* block, int slot, uint32_t value) {
  // An equal value leaves changed_ as it is, so loading and storing without edits keeps the page
  // unchanged.
  if (block[slot] != value) {
    block[slot] = value;
    changed_ = true;
  }
}

void CLeafForm::LoadControls() {
  for (const auto& controlSpec : table_) {
    // Unbound specs are skipped, and so are text or hex specs without a catalogue row, since their
    // text is read through the row.
    if (controlSpec.bind.block == 0 || (TextControl(controlSpec) && !controlSpec.bind.row))
      continue;
    int slots = 0;
    uint32_t* block = BlockFor(controlSpec.bind.block, &slots);
    if (!block || !Fits(controlSpec.bind, slots)) continue;
    wxWindow* control = FindWindow(controlSpec.id);
    const uint32_t value = block[controlSpec.bind.slot];
    switch (controlSpec.kind) {
      case ControlKind::kCheckBox:
        static_cast<wxCheckBox*>(control)->SetValue(value != 0);
        break;
      case ControlKind::kRadio:
        // A radio is checked when the slot equals the value it stands for, so of a group only the
        // matching button is on.
        static_cast<wxRadioButton*>(control)->SetValue(value == controlSpec.bind.value);
        break;
      case ControlKind::kDecimal:
        static_cast<CValueEdit*>(control)->SetUnsigned(value);
        break;
      case ControlKind::kChoice: {
        auto* list = static_cast<wxChoice*>(control);
        // An index past the list, such as 5 in a three-entry list, shows no selection.
        if (value < list->GetCount())
          list->SetSelection(static_cast<int>(value));
        else
          list->SetSelection(wxNOT_FOUND);
        break;
      }
      case ControlKind::kListBox: {
        auto* list = static_cast<wxListBox*>(control);
        // Bit k selects entry k for at most 32 entries: a slot of 0x5 selects entries 0 and 2 and
        // deselects the rest.
        for (unsigned k = 0; k < list->GetCount() && k < 32; ++k)
          if (((value >> k) & 1u) != 0)
            list->SetSelection(static_cast<int>(k));
          else
            list->Deselect(static_cast<int>(k));
        if (list->GetCount() > 0) list->SetFirstItem(0);
        break;
      }
      case ControlKind::kText:
      case ControlKind::kHex: {
        // Hex shows every byte the length counts; text ends at the first NUL.
        const std::string text = controlSpec.kind == ControlKind::kHex
                                     ? params::RowBytes(block, *controlSpec.bind.row)
                                     : params::RowText(block, *controlSpec.bind.row);
        static_cast<CValueEdit*>(control)->SetBytes(reinterpret_cast<const uint8_t*>(text.data()),
                                                    static_cast<int>(text.size()));
        break;
      }
      default:
        break;
    }
  }
}

void CLeafForm::StoreControls() {
  for (const auto& controlSpec : table_) {
    // Read-only specs are skipped as well, so a value the user cannot edit is never written back.
    if (controlSpec.bind.block == 0 || controlSpec.readOnly ||
        (TextControl(controlSpec) && !controlSpec.bind.row))
      continue;
    int slots = 0;
    uint32_t* block = BlockFor(controlSpec.bind.block, &slots);
    if (!block || !Fits(controlSpec.bind, slots)) continue;
    wxWindow* control = FindWindow(controlSpec.id);
    switch (controlSpec.kind) {
      case ControlKind::kCheckBox:
        StoreSlot(block, controlSpec.bind.slot,
                  static_cast<wxCheckBox*>(control)->GetValue() ? 1 : 0);
        break;
      case ControlKind::kRadio:
        // Only the checked radio of a group writes its value; with none checked the slot keeps
        // what it held.
        if (static_cast<wxRadioButton*>(control)->GetValue())
          StoreSlot(block, controlSpec.bind.slot, controlSpec.bind.value);
        break;
      case ControlKind::kDecimal:
        // A value the field cannot show (read from the device above the field's maximum) is
        // kept: the field never held it, so it must not overwrite it.
        if (block[controlSpec.bind.slot] <= controlSpec.maximum)
          StoreSlot(block, controlSpec.bind.slot, static_cast<CValueEdit*>(control)->GetUnsigned());
        break;
      case ControlKind::kChoice: {
        // With no selection the slot keeps its value, such as an out-of-range index that loading
        // showed as no selection.
        const int selected = static_cast<wxChoice*>(control)->GetSelection();
        if (selected != wxNOT_FOUND)
          StoreSlot(block, controlSpec.bind.slot, static_cast<uint32_t>(selected));
        break;
      }
      case ControlKind::kListBox: {
        auto* list = static_cast<wxListBox*>(control);
        // Only a complete list describes the whole set.
        uint32_t set = 0;
        if (list->GetCount() == 32)
          for (unsigned k = 0; k < 32; ++k)
            if (list->IsSelected(static_cast<int>(k))) set |= 1u << k;
        // A 32-entry list with entries 0 and 2 selected stores 0x5.
        StoreSlot(block, controlSpec.bind.slot, set);
        break;
      }
      case ControlKind::kText:
      case ControlKind::kHex: {
        const params::ParamDef& row = *controlSpec.bind.row;
        std::string typed(row.max, '\0');
        typed.resize(static_cast<size_t>(static_cast<CValueEdit*>(control)->GetBytes(
            reinterpret_cast<uint8_t*>(typed.data()), static_cast<int>(row.max))));
        // A true result from SetRowText marks the page changed; StoreSlot is not used for text.
        if (params::SetRowText(block, row, typed)) MarkChanged();
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace forms
