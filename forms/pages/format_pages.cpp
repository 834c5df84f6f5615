/*
 * Builds the Prefix, Suffix and Stop Suffix pages from control tables and moves their values
 * between controls and the device's parameter blocks. CUserTextForm handles a user text shown
 * either as text or as hex. ShowText records exactly what the editor was given, and StoreControls
 * writes the text back only when the editor no longer shows that, then zeroes bytes beyond the
 * row. CPrefix adds the Code ID table: it fills the table from the block on load and writes each
 * row's ID back on store. It can also ask the device to reload default IDs while input is blocked
 * and progress is reported. CTeminatorsForm only ties the enabled state of its lists to its
 * checkbox.
 */
#include "forms/pages/format_pages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <wx/checkbox.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "forms/config_session.h"
#include "forms/form_events.h"
#include "forms/pages/code_id_list.h"
#include "forms/pages/page_builder.h"
#include "forms/value_edit.h"
#include "params/parameter_store.h"

namespace forms {
namespace {

using pages::Bound;
using pages::PageBuilder;

// The Code ID reload is waited for like a page read, with a finer progress step.
constexpr int kCodeIdReloadPollMs = 50;

// Returns false when the id is missing or is not a checkbox, so dependent controls end up disabled
// in that case.
bool Checked(wxWindow* page, int id) {
  auto* box = dynamic_cast<wxCheckBox*>(page->FindWindow(id));
  return box && box->GetValue();
}

// Ids that are not found are skipped.
void EnableControls(wxWindow* page, std::initializer_list<int> ids, bool enable) {
  for (int id : ids)
    if (wxWindow* control = page->FindWindow(id)) control->Enable(enable);
}

// Factory the table's custom entry uses to create the Code ID list.
wxWindow* MakeCodeIdList(wxWindow* parent, int id) {
  return new CCodeIdList(parent, id);
}

// A new prefix also clears the two bytes after its field.
const UserTextField kPrefixText = {.row = "prefix.user_text",
                                   .enableId = CPrefix::kCheckUserPrefix,
                                   .labelId = 2183,
                                   .editId = CPrefix::kEditContent,
                                   .hexId = CPrefix::kCheckHex,
                                   .clearedBytes = 22,
                                   .storedMax = 19};
// Uses the same layout as the prefix with its own ids; on store, bytes from the row's end up to
// clearedBytes are zeroed.
const UserTextField kSuffixText = {.row = "suffix.user_text",
                                   .enableId = CSuffix::kCheckEnable,
                                   .labelId = 1199,
                                   .editId = CSuffix::kEditContent,
                                   .hexId = CSuffix::kCheckHex,
                                   .clearedBytes = 24,
                                   .storedMax = 20};

// The radio ids run consecutively from kRadioFirstOrder and each is bound to prefix.order with its
// index, so the third radio stores 2; order 0 is checked by default.
PageTable PrefixTable() {
  constexpr const char* kOrderTip = wxTRANSLATE(
      "Setting the order of the \"AIM Prefix\", the \"Code ID\" and the \"SelfDefine Prefix\".");
  const char* const kOrders[] = {
      wxTRANSLATE("CodeID + AIM + SelfDefine"), wxTRANSLATE("CodeID + SelfDefine + AIM"),
      wxTRANSLATE("AIM + CodeID + SelfDefine"), wxTRANSLATE("AIM + SelfDefine + CodeID"),
      wxTRANSLATE("SelfDefine + CodeID + AIM"), wxTRANSLATE("SelfDefine + AIM + CodeID")};
  PageBuilder page;
  page.Box(2176, wxTRANSLATE("Prefix Order"), 0);
  for (uint32_t order = 0; order < std::size(kOrders); ++order)
    page.Radio(CPrefix::kRadioFirstOrder + static_cast<int>(order), kOrders[order],
               Bound("prefix.order", order), order == 0, kOrderTip);
  page.Box(2180, wxTRANSLATE("AIM Prefix"), 0)
      .Check(CPrefix::kCheckAim, wxTRANSLATE("Enable"), Bound("prefix.aim"),
             wxTRANSLATE("Enable the \"AIM Prefix\" for the code."));
  // The hex box has no binding: its state is the form's hex_ flag, which OnHexClicked sets and
  // LoadControls writes back to the box.
  page.Box(2182, wxTRANSLATE("User Prefix"), 0)
      .Check(CPrefix::kCheckUserPrefix, wxTRANSLATE("Enable"), Bound("prefix.user_enable"),
             wxTRANSLATE("Setting if enable the \"SelfDefine Prefix\" for the code."))
      .Text(kPrefixText.labelId, wxTRANSLATE("Content:"), CPrefix::kEditContent, ControlKind::kText,
            kPrefixText.storedMax,
            wxTRANSLATE("Inputting the content of the \"SelfDefine Prefix\"."))
      .Check(CPrefix::kCheckHex, wxTRANSLATE("Hex (00 ~ FF)"), {},
             wxTRANSLATE("Setting the content of the \"SelfDefine Prefix\" by hex."));
  // The Code ID list is a custom control with no binding; CPrefix fills it and stores it itself
  // through FillCodeIdList and StoreCodeIds.
  page.Box(2177, wxTRANSLATE("Code ID"), 1)
      .Check(CPrefix::kCheckCodeId, wxTRANSLATE("Enable"), Bound("prefix.code_id_enable"),
             wxTRANSLATE("Not to add the \"Code ID\" for the code."))
      .Add({.id = CPrefix::kListCodeId,
            .kind = ControlKind::kCustom,
            .tooltip = wxTRANSLATE("The setting of the \"Code ID\", you can change them."),
            .create = MakeCodeIdList})
      .Button(CPrefix::kButtonLoadDefaultCodeId, wxTRANSLATE("Load Default Code ID"),
              wxTRANSLATE("Loading the default \"Code ID\" for all kinds of the code."));
  return page.Take();
}

PageTable SuffixTable() {
  PageBuilder page;
  page.Box(1197, wxTRANSLATE("User Suffix"), 0)
      .Check(CSuffix::kCheckEnable, wxTRANSLATE("Enable"), Bound("suffix.user_enable"),
             wxTRANSLATE("Setting if enable the \"SelfDefine Suffix\" for the code."))
      .Text(kSuffixText.labelId, wxTRANSLATE("Content:"), CSuffix::kEditContent, ControlKind::kText,
            kSuffixText.storedMax)
      .Check(CSuffix::kCheckHex, wxTRANSLATE("Hex(00~FF)"), {});
  return page.Take();
}

// The control characters a terminator can be, by their code.
std::vector<const char*> TerminatorItems() {
  // The entries are in code order, so a list index equals the code its entry shows, from 00 to 1F.
  return {"00  (NUL) ", "01  (SOH) ", "02  (STX) ", "03  (ETX) ", "04  (EOT) ", "05  (ENQ) ",
          "06  (ACK) ", "07  (BEL) ", "08  (BS)  ", "09  (HT)  ", "0A  (LF)  ", "0B  (VT)  ",
          "0C  (FF)  ", "0D  (CR)  ", "0E  (S0)  ", "0F  (SI)  ", "10  (DLE) ", "11  (DC1) ",
          "12  (DC2) ", "13  (DC3) ", "14  (DC4) ", "15  (NAK) ", "16  (SYN) ", "17  (ETB) ",
          "18  (CAN) ", "19  (EM)  ", "1A  (SUB) ", "1B  (ESC) ", "1C  (FS)  ", "1D  (GS)  ",
          "1E  (RS)  ", "1F  (US)  "};
}

// Both lists share the same entries and are bound directly, so the selected index is the stored
// value.
PageTable TerminatorTable() {
  PageBuilder page;
  page.Box(2186, wxTRANSLATE("Stop Suffix"), 0)
      .Check(CTeminatorsForm::kCheckEnable, wxTRANSLATE("Enable"), Bound("terminator.enable"),
             wxTRANSLATE("Setting if enable the \"Terminators\" for the code."))
      .Choice(2187, wxTRANSLATE("First:"), CTeminatorsForm::kListFirst, Bound("terminator.first"),
              TerminatorItems(),
              wxTRANSLATE("Selectting the first character of the \"Terminators\" in the comboBox "
                          "for the code."))
      .Choice(2188, wxTRANSLATE("Second:"), CTeminatorsForm::kListSecond,
              Bound("terminator.second"), TerminatorItems(),
              wxTRANSLATE("Selectting the Second character of the \"Terminators\" in the comboBox "
                          "for the code."));
  return page.Take();
}

}  // namespace

// ---- user text pages ----

CUserTextForm::CUserTextForm(const char* title, PageTable table, UserTextField field)
    : CLeafForm(title, std::move(table)), field_(field) {}

// Returns early once initialised_ is set, so the handlers are bound only once.
void CUserTextForm::OnInitialUpdate() {
  if (initialised_) return;
  CLeafForm::OnInitialUpdate();
  Bind(wxEVT_CHECKBOX, &CUserTextForm::OnEnableClicked, this, field_.enableId);
  Bind(wxEVT_CHECKBOX, &CUserTextForm::OnHexClicked, this, field_.hexId);
  // Runs after binding so that the text controls start out matching the Enable box.
  UpdateEnables();
}

void CUserTextForm::UpdateEnables() {
  EnableControls(this, {field_.labelId, field_.editId, field_.hexId},
                 Checked(this, field_.enableId));
}

void CUserTextForm::OnEnableClicked(wxCommandEvent& event) {
  event.Skip();
  UpdateEnables();
}

// Hex mode lets the editor hold kHexLimit characters and text mode storedMax. The bytes and the
// resulting text are saved so later code can tell whether the user edited.
void CUserTextForm::ShowText(const uint8_t* bytes, int count) {
  CValueEdit* edit = Edit(field_.editId);
  if (hex_) {
    edit->SetMode(CValueEdit::kHex);
    edit->SetLimit(kHexLimit);
  } else {
    edit->SetMode(CValueEdit::kText);
    edit->SetLimit(field_.storedMax);
  }
  edit->SetBytes(bytes, count);
  // A negative count saves nothing.
  shownBytes_.assign(bytes, bytes + std::max(count, 0));
  shownText_ = edit->GetValue();
}

void CUserTextForm::OnHexClicked(wxCommandEvent& event) {
  event.Skip();
  // Zero-filled so that any byte not written reads as NUL for strnlen.
  uint8_t bytes[kHexLimit + 1] = {};
  CValueEdit* edit = Edit(field_.editId);
  // If the editor still shows what ShowText put there, the saved bytes are reused, so bytes text
  // mode could not display survive the switch; otherwise the edited value is read in the editor's
  // current mode.
  if (edit->GetValue() == shownText_)
    std::copy_n(shownBytes_.begin(),
                std::min<size_t>(shownBytes_.size(), static_cast<size_t>(field_.storedMax)), bytes);
  else
    edit->GetBytes(bytes, field_.storedMax);
  // The text ends at the first NUL within storedMax; bytes 'A','B',0,... give a count of 2.
  const int count = static_cast<int>(
      strnlen(reinterpret_cast<const char*>(bytes), static_cast<size_t>(field_.storedMax)));
  // hex_ changes only now, after the bytes were read in the previous mode.
  hex_ = Checked(this, field_.hexId);
  ShowText(bytes, count);
}

const params::ParamDef& CUserTextForm::TextRow() const {
  // Dereferenced without a check, so field_.row must name a catalogue row.
  return *params::FindParam(field_.row);
}

uint32_t* CUserTextForm::TextBlock() const {
  const int blockId = TextRow().block;
  int slots = 0;
  uint32_t* block = GetDevice() ? GetDevice()->Block(blockId, &slots) : nullptr;
  // Returns nullptr when there is no device and also when the block has fewer slots than the
  // catalogue lists, so load and store skip a short block.
  return block && slots >= params::BlockSlotCount(blockId) ? block : nullptr;
}

void CUserTextForm::LoadControls() {
  const uint32_t* block = TextBlock();
  if (!block) return;
  CLeafForm::LoadControls();
  // Hex shows every byte the length counts; text ends at the first NUL.
  const std::string text =
      hex_ ? params::RowBytes(block, TextRow()) : params::RowText(block, TextRow());
  ShowText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
  // The hex box is unbound, so it is set here from hex_, which keeps its value across loads.
  if (auto* hexBox = dynamic_cast<wxCheckBox*>(FindWindow(field_.hexId))) hexBox->SetValue(hex_);
  // Runs after the base load, which may have changed the Enable box.
  UpdateEnables();
}

void CUserTextForm::StoreControls() {
  uint32_t* block = TextBlock();
  if (!block) return;
  CLeafForm::StoreControls();
  // A text the user left as it was shown stays as the device holds it.
  if (Edit(field_.editId)->GetValue() == shownText_) return;
  // The buffer is sized to storedMax, then cut to the count GetBytes reports.
  std::string typed(static_cast<size_t>(field_.storedMax), '\0');
  typed.resize(static_cast<size_t>(
      Edit(field_.editId)->GetBytes(reinterpret_cast<uint8_t*>(typed.data()), field_.storedMax)));
  // The block takes the bytes up to the first zero.
  typed.resize(std::min(typed.size(), typed.find('\0')));
  const params::ParamDef& row = TextRow();
  // When SetRowText returns false, neither MarkChanged nor the clearing below happens.
  if (!params::SetRowText(block, row, typed)) return;
  MarkChanged();
  // Zeroes the bytes from row.bytes up to clearedBytes; with row.bytes 20 and clearedBytes 22,
  // offsets 20 and 21 become 0.
  for (int i = row.bytes; i < field_.clearedBytes; ++i)
    params::SetSlotByte(block, row.byteOffset + i, 0);
}

// ---- Prefix ----

CPrefix::CPrefix() : CUserTextForm(wxTRANSLATE("Prefix"), PrefixTable(), kPrefixText) {}

void CPrefix::OnInitialUpdate() {
  if (initialised_) return;
  CUserTextForm::OnInitialUpdate();
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { LoadDefaultCodeIds(); }, kButtonLoadDefaultCodeId);
}

CCodeIdList* CPrefix::CodeIdList() const {
  return dynamic_cast<CCodeIdList*>(FindWindow(kListCodeId));
}

// Rebuilds the table from scratch. A type appears only when it has a name and its stored ID passes
// ValidCodeId, so types with empty or invalid IDs get no row to edit.
void CPrefix::FillCodeIdList(const uint32_t* block) {
  CCodeIdList* list = CodeIdList();
  if (!list) return;
  list->Clear();
  for (int type = 0; type < CCodeIdList::kCodeTypes; ++type) {
    const char* name = CCodeIdList::CodeTypeName(type);
    const std::string codeId = params::RowText(block, params::CodeIdEntryRow(type));
    if (name && CCodeIdList::ValidCodeId(codeId)) list->AddRow(name, codeId, type);
  }
}

void CPrefix::LoadControls() {
  uint32_t* block = TextBlock();
  if (!block) return;
  // The device reports the AIM prefix as 0..3; the page knows only off and on.
  const int aim = params::FindParam("prefix.aim")->slot;
  // Folds the device value to 0 or 1 in the block copy itself before the base load reads the
  // checkbox from it; for example, 3 becomes 1.
  block[aim] = block[aim] != 0 ? 1 : 0;
  CUserTextForm::LoadControls();
  // The table is filled after the base load, from the same block.
  FillCodeIdList(block);
}

void CPrefix::StoreCodeIds(uint32_t* block) {
  CCodeIdList* list = CodeIdList();
  if (!list) return;
  // An editor still open keeps what was typed in it.
  list->CommitEditor();
  // Writes every row's ID back, and MarkChanged runs for each row for which SetRowText returns
  // true.
  for (const CCodeIdList::Row& row : list->Rows())
    if (params::SetRowText(block, params::CodeIdEntryRow(row.codeType), row.codeId)) MarkChanged();
}

void CPrefix::StoreControls() {
  uint32_t* block = TextBlock();
  if (!block) return;
  CUserTextForm::StoreControls();
  // Code IDs are stored after the user text, into the same block.
  StoreCodeIds(block);
}

void CPrefix::LoadDefaultCodeIds() {
  IConfigSession* device = GetDevice();
  // Returns without feedback when there is no session or the reload cannot be started.
  if (!device || !device->StartCodeIdReload()) return;
  wxWindow* main = wxGetTopLevelParent(this);
  {
    // Input is disabled only during polling; the disabler's scope ends before the progress is
    // reset and the list refilled.
    wxWindowDisabler noInput;
    for (int step = 0; !device->WaitWorker(kCodeIdReloadPollMs); ++step) {
      // Progress rises by 2 per poll and holds at 100. At 50 ms per wait it reaches 100 after
      // about 50 polls, or 2.5 s.
      SendReadProgress(main, std::min(step * 2, 100));
      // Yielding keeps the window painting and the progress events flowing while the loop waits.
      wxYield();
    }
  }
  // Progress 0 resets the indicator once the worker has finished.
  SendReadProgress(main, 0);
  // Reads the table again from the current block, so unsaved edits in the list are replaced.
  if (const uint32_t* block = TextBlock()) FillCodeIdList(block);
}

// ---- Suffix ----

CSuffix::CSuffix() : CUserTextForm(wxTRANSLATE("Suffix"), SuffixTable(), kSuffixText) {}

// ---- Stop Suffix ----

CTeminatorsForm::CTeminatorsForm() : CLeafForm(wxTRANSLATE("Stop Suffix"), TerminatorTable()) {}

void CTeminatorsForm::OnInitialUpdate() {
  if (initialised_) return;
  CLeafForm::OnInitialUpdate();
  Bind(
      wxEVT_CHECKBOX,
      [this](wxCommandEvent& event) {
        // Skipped so the checkbox still processes its own click.
        event.Skip();
        UpdateEnables();
      },
      kCheckEnable);
  UpdateEnables();
}

void CTeminatorsForm::UpdateEnables() {
  // The labels 2187 and 2188 are enabled and disabled together with their lists.
  EnableControls(this, {2187, kListFirst, 2188, kListSecond}, Checked(this, kCheckEnable));
}

void CTeminatorsForm::LoadControls() {
  // UpdateEnables runs after the base load because the load sets the Enable box.
  CLeafForm::LoadControls();
  UpdateEnables();
}

}  // namespace forms
