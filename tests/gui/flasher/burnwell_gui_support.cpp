#include "burnwell_gui_support.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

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
  // Let the paints of every child reach the screen before reading it back.
  int rounds = 0;
  PumpUntil([&] { return ++rounds > 5; }, 1000);
  const wxRect rect = window->GetScreenRect();
  wxBitmap bitmap(rect.width, rect.height);
  {
    wxScreenDC screen;
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  bitmap.SaveFile(wxString::FromUTF8((std::filesystem::path(dir) / (name + ".png")).string()),
                  wxBITMAP_TYPE_PNG);
}

}  // namespace burnwelltest
