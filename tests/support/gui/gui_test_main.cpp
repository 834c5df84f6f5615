// The main of every in-process GUI test, Velcon's and Burnwell's: the wxApp is up before the first
// test and an event loop is active for the whole run. A wx error message fails the running test
// instead of opening a dialog.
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

// A failed toolkit assertion fails the running test; it never waits in a dialog.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& cond,
                  const wxString& message) {
  ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " (" << message.utf8_string() << ") in "
                << function.utf8_string() << " at " << file.utf8_string() << ":" << line;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new TestApp);
  wxSetAssertHandler(&FailOnAssert);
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
