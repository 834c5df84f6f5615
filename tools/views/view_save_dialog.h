#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

namespace tools {

// A save dialog as the tool pages ask for it.
struct SaveRequest {
  wxString defaultName;
  wxString filter;  // "Text (*.txt)|*.txt|..."
  wxString defaultExtension;
};

// The chosen path (with the extension of the chosen filter when the user typed none), or empty
// when cancelled. Tests install a handler, since the platform's dialog runs its own loop.
using SaveDialogFn = std::function<wxString(wxWindow* parent, const SaveRequest& request)>;
void SetSaveDialogHandler(SaveDialogFn handler);
wxString ChooseSaveFile(wxWindow* parent, const SaveRequest& request);

}  // namespace tools
