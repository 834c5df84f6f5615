#pragma once

// Helpers for GUI tests that drive real windows in-process (the library velcon_gui_test, whose
// main starts the wxApp before the tests). Velcon's and Burnwell's windows both use them: they
// need wx only, no library of either product. Every wait pumps the event loop until a condition
// holds or a time-out passes; nothing sleeps.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "support/run_command.h"

namespace guitest {

// Dispatches events (timers, paints, idle, CallAfter) until done() or timeoutMs. true when done.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// Lets the windows settle: processes what is pending without waiting for new events.
void PumpPending();

// Runs script once, inside the modal loop, as soon as a modal dialog is up. Scripts queue in
// order, one per modal dialog shown.
void WhenModal(std::function<void(wxDialog*)> script);
bool ModalScriptsPending();

// Control events as the controls send them when a person uses them.
void Click(wxWindow* root, int id);
void SetCheck(wxWindow* root, int id, bool value);
void ChooseRadio(wxWindow* root, int id);
void Choose(wxWindow* root, int id, int index);
// The text of a text control or label, as UTF-8.
std::string TextOf(wxWindow* root, int id);
// Types text at the end of the control, one character at a time.
void Type(wxTextCtrl* edit, const std::string& text);
// The control with that id under root (the first found depth-first), cast to T.
template <typename T>
T* Find(wxWindow* root, int id) {
  return dynamic_cast<T*>(root ? root->FindWindow(id) : nullptr);
}

// With VELCON_SCREENSHOTS=DIR, saves a PNG of the window as DIR/name.png.
void Screenshot(wxWindow* window, const std::string& name);

// Where the programs and the catalogues are.
using testsupport::BinDir;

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
