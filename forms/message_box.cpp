/*
 * Routes message boxes, file dialogs and choice dialogs through replaceable handlers: each call
 * goes to the installed handler when one is set, and otherwise opens the wxWidgets dialog itself.
 * Installing an empty function brings the built-in dialog back.
 */
#include "forms/message_box.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

namespace forms {
namespace {
MessageBoxFn g_messageBox;
FileDialogFn g_fileDialog;
ChoiceDialogFn g_choiceDialog;
}  // namespace

void SetMessageBoxHandler(MessageBoxFn handler) {
  g_messageBox = std::move(handler);
}
void SetFileDialogHandler(FileDialogFn handler) {
  g_fileDialog = std::move(handler);
}

void SetChoiceDialogHandler(ChoiceDialogFn handler) {
  g_choiceDialog = std::move(handler);
}

int ChooseOne(wxWindow* parent, const wxString& text, const wxString& caption,
              const wxArrayString& choices) {
  if (g_choiceDialog) return g_choiceDialog(parent, text, caption, choices);
  wxSingleChoiceDialog dialog(parent, text, caption, choices);
  // Any answer other than OK, such as closing the dialog, counts as cancelled and gives -1.
  return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

int ShowMessage(const wxString& text, const wxString& caption, long style, wxWindow* parent) {
  if (g_messageBox) return g_messageBox(text, caption, style, parent);
  return wxMessageBox(text, caption, style, parent);
}

wxString ChooseFile(wxWindow* parent, bool save) {
  if (g_fileDialog) return g_fileDialog(parent, save);
  const long style =
      save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  // The "*" wildcard lists every file, and the default directory and file name are empty.
  wxFileDialog dialog(parent, wxEmptyString, wxEmptyString, wxEmptyString, "*", style);
  return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

}  // namespace forms
