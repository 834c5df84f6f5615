// Burnwell: the firmware flasher, a program of its own with one window.
#include <wx/app.h>
#include <wx/log.h>

#include <csignal>
#include <cstdio>

#include "flasher/gui/burnwell_dlg.h"
#include "flasher/gui/language.h"
#include "platform/paths.h"

namespace {

#ifdef __UNIX__
// A request to end (a session closing, Ctrl-C in a terminal) closes the window as Exit does, so
// that the settings are saved and the unpacked parts removed. wx calls this from its main loop.
void CloseOnSignal(int) {
  if (wxWindow* window = wxTheApp->GetTopWindow()) window->Close(true);
  // Nothing else may happen on the display that would let the deferred deletion run: end the
  // loop, and the window is deleted on the way out.
  wxTheApp->ExitMainLoop();
}
#endif

class CBurnwellApp : public wxApp {
 public:
  bool OnInit() override {
    // Problems are reported on standard error, never in a modal log window.
    delete wxLog::SetActiveTarget(new wxLogStderr(stderr));
#ifdef __UNIX__
    SetSignalHandler(SIGTERM, CloseOnSignal);
    SetSignalHandler(SIGINT, CloseOnSignal);
#endif  // Windows has no such signals for a window program; wx closes the window at log-off.
    auto* dialog = new flasher::gui::CBurnwellDlg(nullptr, flasher::gui::UserLanguageIsChinese());
    SetTopWindow(dialog);
    // The program is its window: when the window has gone, so has the program (a dialog does not
    // end the main loop by itself the way a frame does).
    dialog->Bind(wxEVT_DESTROY, [this, dialog](wxWindowDestroyEvent& event) {
      if (event.GetEventObject() == dialog) ExitMainLoop();
      event.Skip();
    });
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
