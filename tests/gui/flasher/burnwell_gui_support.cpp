#include "burnwell_gui_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "platform/process.h"

namespace burnwelltest {
namespace {

void Send(wxWindow* control, wxEventType type, int value) {
  wxCommandEvent event(type, control->GetId());
  event.SetEventObject(control);
  event.SetInt(value);
  control->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) return done();
    loop->DispatchTimeout(10);  // blocks in the toolkit while nothing is pending
    wxTheApp->ProcessPendingEvents();
    loop->ProcessIdle();
  }
  return true;
}

void Click(wxWindow* root, int id) {
  if (auto* button = Find<wxButton>(root, id)) Send(button, wxEVT_BUTTON, 0);
}

void Choose(wxWindow* root, int id, int index) {
  if (auto* choice = Find<wxChoice>(root, id)) {
    choice->SetSelection(index);
    Send(choice, wxEVT_CHOICE, index);
  }
}

void ChooseRadio(wxWindow* root, int id) {
  if (auto* radio = Find<wxRadioButton>(root, id)) {
    radio->SetValue(true);
    Send(radio, wxEVT_RADIOBUTTON, 1);
  }
}

std::string TextOf(wxWindow* root, int id) {
  wxWindow* w = root ? root->FindWindow(id) : nullptr;
  if (auto* text = dynamic_cast<wxTextCtrl*>(w)) return text->GetValue().utf8_string();
  return w ? w->GetLabel().utf8_string() : std::string{};
}

void Screenshot(wxWindow* window, const std::string& name) {
  const char* dir = std::getenv("VELCON_SCREENSHOTS");
  if (dir == nullptr || *dir == '\0' || window == nullptr) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  window->Raise();
  window->Refresh();
  window->Update();
  // Let the paints of every child reach the screen before reading it back: GTK draws on its
  // frame clock, a few frames after the change.
  const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  PumpUntil([&] { return std::chrono::steady_clock::now() > settled; }, 1000);
  // GTK 3 cannot read the screen back through a device context; ImageMagick reads the X
  // server's pixels of the window's rectangle instead.
  const wxRect rect = window->GetScreenRect();
  const std::string crop = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                           std::to_string(rect.x) + "+" + std::to_string(rect.y);
  const std::string file = (std::filesystem::path(dir) / (name + ".png")).string();
  platform::ChildProcess import;
  int error = 0;
  if (!import.Start("/usr/bin/import", {"-window", "root", "-crop", crop, "+repage", file},
                    &error) ||
      !import.Wait(20000)) {
    std::fprintf(stderr, "screenshot %s not saved (import: %d)\n", name.c_str(), error);
    import.Kill();
  }
}

}  // namespace burnwelltest
