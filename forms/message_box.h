#pragma once

#include <functional>

#include <wx/arrstr.h>
#include <wx/defs.h>
#include <wx/string.h>

class wxWindow;

namespace forms {

// Every message box and file dialog of the program goes through these, so that the tests can
// answer them: the platform's own dialogs run a loop of their own that events cannot reach.
using MessageBoxFn =
    std::function<int(const wxString& text, const wxString& caption, long style, wxWindow* parent)>;
using FileDialogFn = std::function<wxString(wxWindow* parent, bool save)>;
using ChoiceDialogFn = std::function<int(wxWindow* parent, const wxString& text,
                                         const wxString& caption, const wxArrayString& choices)>;

void SetMessageBoxHandler(MessageBoxFn handler);
void SetFileDialogHandler(FileDialogFn handler);
void SetChoiceDialogHandler(ChoiceDialogFn handler);

// The texts are shown as given (callers translate them).
int ShowMessage(const wxString& text, const wxString& caption = wxString(), long style = wxOK,
                wxWindow* parent = nullptr);
// A file name chosen by the user, empty when cancelled. Saving asks before overwriting.
wxString ChooseFile(wxWindow* parent, bool save);
// The index of the line the user chose, -1 when cancelled.
int ChooseOne(wxWindow* parent, const wxString& text, const wxString& caption,
              const wxArrayString& choices);

}  // namespace forms
