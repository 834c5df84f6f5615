/*
 * Shows the platform's save dialog, or the installed handler in its place. When the user typed a
 * name with no extension, the extension comes from the chosen filter's first pattern, else from
 * the request's default.
 */
#include "tools/views/view_save_dialog.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

namespace tools {
namespace {

SaveDialogFn g_handler;

// The extension of the filter entry at index ("*.BMP" -> "BMP"), empty when there is none.
wxString FilterExtension(const wxString& filter, int index) {
  // The pieces alternate description and pattern, so entry i is piece 2i+1. For "BMP
  // (*.bmp)|*.bmp|PNG (*.png)|*.png", index 1 gives "*.png", then "png". Empty pieces are kept so
  // that the pairs stay aligned.
  wxArrayString parts = wxStringTokenize(filter, "|", wxTOKEN_RET_EMPTY_ALL);
  const size_t at = static_cast<size_t>(index) * 2 + 1;
  if (index < 0 || at >= parts.size()) return {};
  wxString pattern = parts[at].BeforeFirst(';');
  return pattern.StartsWith("*.") && pattern != "*.*" ? pattern.Mid(2) : wxString();
}

}  // namespace

void SetSaveDialogHandler(SaveDialogFn handler) {
  g_handler = std::move(handler);
}

wxString ChooseSaveFile(wxWindow* parent, const SaveRequest& request) {
  // A handler replaces the dialog and the extension step entirely.
  if (g_handler) return g_handler(parent, request);
  wxFileDialog dialog(parent, wxEmptyString, wxEmptyString, request.defaultName, request.filter,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return {};
  wxFileName name(dialog.GetPath());
  if (!name.HasExt()) {
    wxString ext = FilterExtension(request.filter, dialog.GetFilterIndex());
    name.SetExt(ext.empty() ? request.defaultExtension : ext);
  }
  return name.GetFullPath();
}

}  // namespace tools
