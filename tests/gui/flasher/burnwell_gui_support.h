#pragma once

// A small in-process harness for Burnwell's window tests. Burnwell shares no code with Velcon,
// so its tests do not pull in Velcon's form library through the shared harness either.

#include <functional>
#include <string>

#include <wx/window.h>

namespace burnwelltest {

// Dispatches events (timers, paints, CallAfter) until done() or timeoutMs; true when done.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Control events as the controls send them when a person uses them.
void Click(wxWindow* root, int id);
void Choose(wxWindow* root, int id, int index);
void ChooseRadio(wxWindow* root, int id);

template <typename T>
T* Find(wxWindow* root, int id) {
  return dynamic_cast<T*>(root ? root->FindWindow(id) : nullptr);
}
// The text of a text control or label, as UTF-8.
std::string TextOf(wxWindow* root, int id);

// With VELCON_SCREENSHOTS=DIR, saves a PNG of the window as DIR/name.png.
void Screenshot(wxWindow* window, const std::string& name);

}  // namespace burnwelltest
