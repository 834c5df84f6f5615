/*
 * Drives wx windows from inside a test: PumpUntil and PumpPending run the active event loop by
 * hand, and the control helpers set a control's value and then send the command event that a user
 * action would send. A modal dialog blocks the test in its own loop, so WhenModal queues scripts
 * in g_modalScripts. An application-wide event filter, installed on first use, starts the front
 * script through CallAfter when an idle event finds a modal dialog up. ScopedWorkDir redirects the
 * working directory and two XDG variables to a temporary folder, and its destructor puts each one
 * back.
 */
#include "support/gui/gui_test.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/gdicmn.h>
#include <wx/radiobut.h>
#include <wx/toplevel.h>

#include "platform/files.h"
#include "platform/process.h"

namespace guitest {
namespace {

std::deque<std::function<void(wxDialog*)>> g_modalScripts;

wxDialog* ActiveModalDialog() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) return dialog;
  return nullptr;
}

// Starts the next script when a modal dialog is up and the loop has gone idle.
class ModalScriptFilter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    // Only idle events start scripts, and only one script runs at a time; every event is passed on
    // unchanged.
    if (event.GetEventType() != wxEVT_IDLE || g_modalScripts.empty() || running_) return Event_Skip;
    wxDialog* dialog = ActiveModalDialog();
    // lastDialog_ keeps a dialog from getting a second script while the first runs. The wrapper
    // made by WhenModal clears it afterwards, so the next script may run on whatever modal dialog
    // is up then, even the same one if it is still open.
    if (!dialog || dialog == lastDialog_) return Event_Skip;
    auto script = std::move(g_modalScripts.front());
    g_modalScripts.pop_front();
    lastDialog_ = dialog;
    running_ = true;
    // The script runs from the dialog's queue after this event, not inside the filter.
    dialog->CallAfter([this, dialog, script] {
      script(dialog);
      running_ = false;
    });
    return Event_Skip;
  }
  void Forget(wxDialog* dialog) {
    if (lastDialog_ == dialog) lastDialog_ = nullptr;
  }

 private:
  bool running_ = false;
  wxDialog* lastDialog_ = nullptr;
};

ModalScriptFilter* Filter() {
  // Installed once, on first use, and never removed, so it sees events for the rest of the
  // process.
  static ModalScriptFilter* filter = [] {
    auto* f = new ModalScriptFilter;
    wxEvtHandler::AddFilter(f);
    return f;
  }();
  return filter;
}

void SendCommand(wxWindow* control, wxEventType type, int intValue) {
  // The event carries the control's id, the control as its object, and intValue, and it goes
  // through the control's own handler so it propagates as a real one would.
  wxCommandEvent event(type, control->GetId());
  event.SetEventObject(control);
  event.SetInt(intValue);
  control->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    // done() is checked before the deadline, so a condition that already holds returns true even
    // with timeoutMs 0.
    if (std::chrono::steady_clock::now() > deadline) return false;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // With no active loop nothing can be pumped, so the current state is the answer.
    if (!loop) return done();
    // Blocks in the toolkit for at most 20 ms when nothing is pending.
    if (loop->DispatchTimeout(20) == -1) loop->ProcessIdle();
    wxTheApp->ProcessPendingEvents();
    loop->ProcessIdle();
  }
  return true;
}

void PumpPending() {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (!loop) return;
  // At most 50 events are dispatched, so a source that keeps posting cannot hold the test here.
  for (int i = 0; i < 50 && loop->Pending(); ++i) loop->Dispatch();
  wxTheApp->ProcessPendingEvents();
  loop->ProcessIdle();
}

void WhenModal(std::function<void(wxDialog*)> script) {
  Filter();
  g_modalScripts.push_back([script = std::move(script)](wxDialog* dialog) {
    script(dialog);
    Filter()->Forget(dialog);
  });
}

bool ModalScriptsPending() {
  return !g_modalScripts.empty();
}

void Click(wxWindow* root, int id) {
  // An id that is missing or that belongs to another kind of control is ignored silently, as in
  // the helpers below.
  if (auto* button = Find<wxButton>(root, id)) SendCommand(button, wxEVT_BUTTON, 0);
}

void SetCheck(wxWindow* root, int id, bool value) {
  if (auto* box = Find<wxCheckBox>(root, id)) {
    // The value is set before the event, so a handler that reads the control sees the new state.
    box->SetValue(value);
    SendCommand(box, wxEVT_CHECKBOX, value ? 1 : 0);
  }
}

void ChooseRadio(wxWindow* root, int id) {
  if (auto* radio = Find<wxRadioButton>(root, id)) {
    radio->SetValue(true);
    SendCommand(radio, wxEVT_RADIOBUTTON, 1);
  }
}

void Choose(wxWindow* root, int id, int index) {
  if (auto* choice = Find<wxChoice>(root, id)) {
    choice->SetSelection(index);
    SendCommand(choice, wxEVT_CHOICE, index);
  }
}

std::string TextOf(wxWindow* root, int id) {
  wxWindow* w = root ? root->FindWindow(id) : nullptr;
  if (auto* text = dynamic_cast<wxTextCtrl*>(w)) return text->GetValue().utf8_string();
  // A control that is not a text control gives its label, and an unknown id gives an empty string.
  return w ? w->GetLabel().utf8_string() : std::string{};
}

void Type(wxTextCtrl* edit, const std::string& text) {
  for (char c : text) {
    edit->SetInsertionPointEnd();
    // Each character is written separately at the end, so text handlers see one change per
    // character.
    edit->WriteText(wxString(c));
  }
}

void Screenshot(wxWindow* window, const std::string& name) {
  const char* dir = std::getenv("VELCON_SCREENSHOTS");
  // Does nothing unless the variable names a non-empty folder.
  if (!dir || !*dir || !window) return;
  wxWindow* top = wxGetTopLevelParent(window);
  top->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  top->Raise();
  top->Refresh();
  top->Update();
  // GTK draws on its frame clock, a few frames after the change: let the paints reach the screen.
  const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  // The condition turns true only after 300 ms, well within the 1000 ms limit, so this simply
  // pumps for that long.
  PumpUntil([&] { return std::chrono::steady_clock::now() > settled; }, 1000);
  // Every window on the screen, so that a dialog shows over the frame that opened it.
  wxRect rect = top->GetScreenRect();
  for (wxWindow* other : wxTopLevelWindows)
    if (other->IsShown() && !other->IsBeingDeleted()) rect.Union(other->GetScreenRect());
  // The union is clipped to the display so that the crop stays on the screen.
  rect.Intersect(wxRect(wxGetDisplaySize()));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // GTK 3 cannot read the screen back through a device context (it reads black or stale
  // pixels), so ImageMagick reads the X server's pixels of the rectangle instead.
  const std::string crop = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                           std::to_string(rect.x) + "+" + std::to_string(rect.y);
  const std::string file = (std::filesystem::path(dir) / (name + ".png")).string();
  platform::ChildProcess import;
  int error = 0;
  // A failed start or a capture slower than 20 s only prints a line and kills the child; the test
  // goes on.
  if (!import.Start("/usr/bin/import", {"-window", "root", "-crop", crop, "+repage", file},
                    &error) ||
      !import.Wait(20000)) {
    std::fprintf(stderr, "screenshot %s not saved (import: %d)\n", name.c_str(), error);
    import.Kill();
  }
}

std::string ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  // An unreadable file and an empty file both give an empty string.
  if (!platform::ReadWholeFile(path, &bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}

namespace {

// Sets a variable and remembers what it was.
void SwapEnv(const char* name, const std::string& value, bool* had, std::string* previous) {
  // *previous stays untouched when the variable was unset; *had tells RestoreEnv which case
  // applies.
  const char* old = std::getenv(name);
  *had = old != nullptr;
  if (old) *previous = old;
  ::setenv(name, value.c_str(), 1);
}

void RestoreEnv(const char* name, bool had, const std::string& previous) {
  // A variable that was unset before is removed rather than set to an empty value.
  if (had) {
    ::setenv(name, previous.c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace

ScopedWorkDir::ScopedWorkDir(bool withSettingsFile) : previous_(wxGetCwd()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "velcon-gui-XXXXXX").string();
  // mkdtemp replaces the six X's with a fresh name and creates the folder; on failure path_ stays
  // empty.
  if (char* made = mkdtemp(pattern.data())) path_ = made;
  wxSetWorkingDirectory(wxString::FromUTF8(path_));
  // The variables point inside the new folder; the two folders themselves are not created here.
  SwapEnv("XDG_CONFIG_HOME", ConfigDir(), &hadConfig_, &previousConfig_);
  SwapEnv("XDG_STATE_HOME", StateDir(), &hadState_, &previousState_);
  if (withSettingsFile) {
    // The file is opened relative to the new working directory, so it lands in path_.
    if (std::FILE* file = std::fopen("sysConf.txt", "wb")) std::fclose(file);
  }
}

ScopedWorkDir::~ScopedWorkDir() {
  RestoreEnv("XDG_CONFIG_HOME", hadConfig_, previousConfig_);
  RestoreEnv("XDG_STATE_HOME", hadState_, previousState_);
  // The working directory is restored before path_ is removed, and any removal error is ignored.
  wxSetWorkingDirectory(previous_);
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace guitest
