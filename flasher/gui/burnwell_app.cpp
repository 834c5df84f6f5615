// Burnwell: the firmware flasher, a program of its own with one window.
#include <wx/app.h>
#include <wx/log.h>

#include <cstdio>

#include "flasher/gui/burnwell_dlg.h"
#include "flasher/gui/language.h"
#include "platform/paths.h"

namespace {

class CBurnwellApp : public wxApp {
 public:
  bool OnInit() override {
    // Problems are reported on standard error, never in a modal log window.
    delete wxLog::SetActiveTarget(new wxLogStderr(stderr));
    auto* dialog = new flasher::gui::CBurnwellDlg(nullptr, flasher::gui::UserLanguageIsChinese());
    SetTopWindow(dialog);
    dialog->Show();
    return true;
  }

  int OnExit() override {
    platform::RemovePrivateTempDir();
    return wxApp::OnExit();
  }
};

}  // namespace

wxIMPLEMENT_APP(CBurnwellApp);
