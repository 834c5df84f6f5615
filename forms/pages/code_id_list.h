#pragma once

#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "params/code_types.h"

class wxTextCtrl;

namespace forms {

// The Code ID table of the Prefix page: one row per code type that has a name and a valid code
// ID, edited in place. A click on a row's "Code ID" cell opens a two-letter editor over it.
class CCodeIdList : public wxListCtrl {
 public:
  // The editor's id of the Windows template, 60000, is beyond the toolkit's window ids (below
  // 32767); it only has to differ from the page's controls.
  static constexpr int kEditorId = 6000;
  static constexpr int kCodeTypes = params::kCodeTypeCount;

  struct Row {
    std::string name;
    std::string codeId;  // 0..2 letters
    int codeType = 0;    // index into the block's table
  };

  CCodeIdList(wxWindow* parent, wxWindowID id);

  // The English name of a code type, nullptr for the indexes that have none.
  static const char* CodeTypeName(int codeType);
  // 1 or 2 characters, each a letter A..Z or a..z.
  static bool ValidCodeId(const std::string& text);

  void Clear();
  void AddRow(const std::string& name, const std::string& codeId, int codeType);
  const std::vector<Row>& Rows() const { return rows_; }

  // Opens the editor over the Code ID cell of a row; false when there is no such row.
  bool OpenEditor(int row);
  // Writes an open editor's text into its cell and row, and closes it.
  void CommitEditor();
  // Hides the editor without keeping what it holds.
  void CancelEditor();
  wxTextCtrl* Editor() const { return editor_; }
  int EditedRow() const { return editedRow_; }

 private:
  void OnLeftDown(wxMouseEvent& event);
  void OnEditorChar(wxKeyEvent& event);
  void OnEditorKillFocus(wxFocusEvent& event);
  void OnScroll(wxScrollWinEvent& event);
  void OnSize(wxSizeEvent& event);

  std::vector<Row> rows_;
  wxTextCtrl* editor_ = nullptr;
  int editedRow_ = -1;
};

}  // namespace forms
