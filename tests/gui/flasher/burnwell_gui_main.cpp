// The main of Burnwell's window tests: the wxApp is up and an event loop active for the whole
// run. A wx error fails the running test instead of opening a dialog.
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "platform/paths.h"

namespace {

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

class TestLog : public wxLog {
 protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
    std::fprintf(stderr, "wx: %s\n", static_cast<const char*>(text.utf8_str()));
    if (level <= wxLOG_Error) ADD_FAILURE() << "wx error: " << text.utf8_string();
  }
};

// A failed wx assertion fails the test; the default handler would open a modal dialog and hang.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
  ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " failed in " << func.utf8_string()
                << " (" << file.utf8_string() << ":" << line << "): " << msg.utf8_string();
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new TestApp);
  wxSetAssertHandler(FailOnAssert);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "cannot start the window system (is DISPLAY set?)\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  delete wxLog::SetActiveTarget(new TestLog);
  wxInitAllImageHandlers();
  int result = 0;
  {
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    result = RUN_ALL_TESTS();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  platform::RemovePrivateTempDir();  // the process's own temporary folder, made on first use
  return result;
}
