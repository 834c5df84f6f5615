#pragma once

// Helpers for GUI tests that drive real windows in-process (link gui_test_main.cpp, which starts
// the wxApp before the tests). Every wait pumps the event loop until a condition holds or a
// time-out passes; nothing sleeps.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace guitest {

// Dispatches events (timers, paints, idle, CallAfter) until done() or timeoutMs. true when done.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// Lets the windows settle: processes what is pending without waiting for new events.
void PumpPending();

// Runs script once, inside the modal loop, as soon as a modal dialog is up. Scripts queue in
// order, one per modal dialog shown.
void WhenModal(std::function<void(wxDialog*)> script);
bool ModalScriptsPending();

// Answers every message box with OK and keeps what it showed.
class MessageRecorder {
 public:
  struct Message {
    wxString text;
    wxString caption;
  };
  MessageRecorder();
  ~MessageRecorder();
  const std::vector<Message>& Messages() const { return messages_; }
  bool Shown(const wxString& text) const;
  void Clear() { messages_.clear(); }
  // The file name every file dialog returns (empty: the user cancels).
  void SetChosenFile(const wxString& path) { chosenFile_ = path; }
  // What every message box returns (wxOK unless set: a question is then answered neither yes
  // nor no).
  void SetAnswer(int answer) { answer_ = answer; }

 private:
  std::vector<Message> messages_;
  wxString chosenFile_;
  int answer_ = wxOK;
};

// Control events as the controls send them when a person uses them.
void Click(wxWindow* root, int id);
void SetCheck(wxWindow* root, int id, bool value);
void ChooseRadio(wxWindow* root, int id);
void Choose(wxWindow* root, int id, int index);
// Types text at the end of the control, one character at a time.
void Type(wxTextCtrl* edit, const std::string& text);
// The control with that id under root (the first found depth-first), cast to T.
template <typename T>
T* Find(wxWindow* root, int id) {
  return dynamic_cast<T*>(root ? root->FindWindow(id) : nullptr);
}

// With VELCON_SCREENSHOTS=DIR, saves a PNG of the window as DIR/name.png.
void Screenshot(wxWindow* window, const std::string& name);

// $VELCON_BIN_DIR, where the programs and the catalogues are.
std::string BinDir();

// A whole file as bytes in a string; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A fresh private folder made the working directory for the life of the object, with the per-user
// folders ($XDG_CONFIG_HOME, $XDG_STATE_HOME) inside it. With a settings file (an empty
// "sysConf.txt") Velcon keeps its files in this folder, as in a service folder; without one, in
// the per-user folders ConfigDir() and StateDir().
class ScopedWorkDir {
 public:
  explicit ScopedWorkDir(bool withSettingsFile = true);
  ~ScopedWorkDir();
  const std::string& Path() const { return path_; }
  std::string ConfigDir() const { return path_ + "/xdg-config"; }
  std::string StateDir() const { return path_ + "/xdg-state"; }

 private:
  std::string path_;
  wxString previous_;
  std::string previousConfig_, previousState_;
  bool hadConfig_ = false, hadState_ = false;
};

}  // namespace guitest
