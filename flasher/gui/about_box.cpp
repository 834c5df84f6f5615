/*
 * Shows the About text and caption, in the chosen language, in a modal information box with an OK
 * button.
 */
#include "flasher/gui/about_box.h"

#include <wx/msgdlg.h>

#include "flasher/gui/window_texts.h"

namespace flasher::gui {

void ShowAboutBox(wxWindow* parent, bool chinese) {
  wxMessageDialog box(parent, wxString::FromUTF8(AboutText(chinese)),
                      wxString::FromUTF8(AboutItemCaption(chinese)), wxOK | wxICON_INFORMATION);
  box.ShowModal();
}

}  // namespace flasher::gui
