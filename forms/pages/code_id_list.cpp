/*
 * Implements an in-place editable list of code types and their code IDs. rows_ mirrors the list
 * items one for one. A single hidden text control is moved over a row's Code ID cell to edit it. A
 * click in the Code ID column schedules OpenEditor, which first commits any earlier edit. Enter or
 * losing focus commits the edit, while scrolling or resizing cancels it because the editor would
 * no longer sit over its cell. editedRow_ is -1 whenever no edit is open.
 */
#include "forms/pages/code_id_list.h"

#include <wx/textctrl.h>
#include <wx/translation.h>

#include "params/code_types.h"

namespace forms {
namespace {

constexpr int kColumnType = 0;
constexpr int kColumnId = 1;
// Caps what can be typed into the editor at two characters.
constexpr int kMaxCodeIdChars = 2;

// Accepts only ASCII letters, so any key code outside A..Z and a..z is refused, including letters
// beyond ASCII.
bool IsLetter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

CCodeIdList::CCodeIdList(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxSize(260, 250),
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES) {
  InsertColumn(kColumnType, wxGetTranslation("Code Type"));
  InsertColumn(kColumnId, wxGetTranslation("Code ID"));
  SetColumnWidth(kColumnType, 130);
  SetColumnWidth(kColumnId, 104);
  // One editor is created up front and reused for every row; it stays hidden between edits.
  editor_ = new wxTextCtrl(this, kEditorId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxBORDER_SIMPLE);
  editor_->SetMaxLength(kMaxCodeIdChars);
  editor_->Hide();
  // Character filtering and focus loss are bound on the editor, while clicks, scrolling and
  // resizing are bound on the list.
  editor_->Bind(wxEVT_CHAR, &CCodeIdList::OnEditorChar, this);
  editor_->Bind(wxEVT_KILL_FOCUS, &CCodeIdList::OnEditorKillFocus, this);
  Bind(wxEVT_LEFT_DOWN, &CCodeIdList::OnLeftDown, this);
  // Any scroll moves the cells away from the fixed editor, so every kind of scroll cancels the
  // edit.
  Bind(wxEVT_SCROLLWIN_TOP, &CCodeIdList::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_BOTTOM, &CCodeIdList::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_LINEUP, &CCodeIdList::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_LINEDOWN, &CCodeIdList::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_PAGEUP, &CCodeIdList::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CCodeIdList::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CCodeIdList::OnScroll, this);
  Bind(wxEVT_SIZE, &CCodeIdList::OnSize, this);
}

const char* CCodeIdList::CodeTypeName(int codeType) {
  return params::CodeTypeName(codeType);
}

bool CCodeIdList::ValidCodeId(const std::string& text) {
  return params::ValidCodeId(text);
}

// Cancels rather than commits, since the row being edited is about to be removed.
void CCodeIdList::Clear() {
  CancelEditor();
  DeleteAllItems();
  rows_.clear();
}

void CCodeIdList::AddRow(const std::string& name, const std::string& codeId, int codeType) {
  // Appends at the end so that the list index and the rows_ index stay equal; OpenEditor and
  // CommitEditor address both with one row number.
  const long row = InsertItem(GetItemCount(), wxString::FromUTF8(name));
  SetItem(row, kColumnId, wxString::FromUTF8(codeId));
  rows_.push_back({name, codeId, codeType});
}

bool CCodeIdList::OpenEditor(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  // Commits an edit open on another row first, so switching rows keeps what was typed.
  CommitEditor();
  wxRect cell;
  // Fails without setting editedRow_ when the cell rectangle is unavailable; the commit above has
  // still happened.
  if (!GetSubItemRect(row, kColumnId, cell)) return false;
  editedRow_ = row;
  editor_->ChangeValue(wxString::FromUTF8(rows_[static_cast<size_t>(row)].codeId));
  editor_->SetSize(cell);
  editor_->Show();
  editor_->SetFocus();
  // Selected so that the first keystroke replaces the old ID.
  editor_->SelectAll();
  return true;
}

void CCodeIdList::CommitEditor() {
  if (editedRow_ < 0) return;
  const int row = editedRow_;
  // Cleared before hiding, so any re-entry, such as from a kill-focus event, finds no open edit
  // and returns.
  editedRow_ = -1;
  editor_->Hide();
  std::string text = editor_->GetValue().utf8_string();
  // The editor only takes letters; anything else that got in is not a code ID.
  if (!text.empty() && !ValidCodeId(text)) return;
  // Reached for an empty text or one ValidCodeId accepts; an empty text clears the code ID, and a
  // rejected one leaves row and cell unchanged.
  rows_[static_cast<size_t>(row)].codeId = text;
  SetItem(row, kColumnId, wxString::FromUTF8(text));
}

void CCodeIdList::CancelEditor() {
  editedRow_ = -1;
  if (editor_) editor_->Hide();
}

void CCodeIdList::OnLeftDown(wxMouseEvent& event) {
  // Skipped first so that the list still handles selection for the click.
  event.Skip();
  int flags = 0;
  const long row = HitTest(event.GetPosition(), flags);
  // Measured from x = 0 with the header widths; with widths 130 and 104, x from 130 to 233 is the
  // ID column.
  const bool onIdColumn =
      event.GetPosition().x >= GetColumnWidth(kColumnType) &&
      event.GetPosition().x < GetColumnWidth(kColumnType) + GetColumnWidth(kColumnId);
  if (row != wxNOT_FOUND && onIdColumn) {
    // Opened once the click has done its own work, so the editor keeps the focus.
    CallAfter([this, row] { OpenEditor(static_cast<int>(row)); });
  } else {
    // A click elsewhere, including empty space, ends an open edit and keeps its text.
    CommitEditor();
  }
}

void CCodeIdList::OnEditorChar(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_BACK || key == WXK_DELETE || key == WXK_LEFT || key == WXK_RIGHT ||
      key == WXK_TAB || IsLetter(key)) {
    event.Skip();
    return;
  }
  // Enter commits; the key is not skipped, so the editor never sees it.
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) CommitEditor();
  // Anything else (digits, punctuation) is dropped.
}

void CCodeIdList::OnEditorKillFocus(wxFocusEvent& event) {
  // Skipped so the control still completes its own focus handling.
  event.Skip();
  CommitEditor();
}

void CCodeIdList::OnScroll(wxScrollWinEvent& event) {
  event.Skip();
  CancelEditor();
}

// A resize can move the cell, so the edit is dropped rather than left misplaced.
void CCodeIdList::OnSize(wxSizeEvent& event) {
  event.Skip();
  CancelEditor();
}

}  // namespace forms
