/*
 * Defines the form message event types and two senders, each of which builds an event, names the
 * given window as its source and runs it through that window's own handler synchronously before
 * returning.
 */
#include "forms/form_events.h"

#include <wx/window.h>

namespace forms {

wxDEFINE_EVENT(EVT_FORM_RELAYOUT, FormEvent);
wxDEFINE_EVENT(EVT_FORM_LEAVE, FormEvent);
wxDEFINE_EVENT(EVT_FORM_ENTER, FormEvent);
wxDEFINE_EVENT(EVT_FORM_COMMIT, FormEvent);
wxDEFINE_EVENT(EVT_FORM_REFRESH, FormEvent);
wxDEFINE_EVENT(EVT_READ_PROGRESS, wxCommandEvent);

int SendFormMessage(wxWindow* page, wxEventType type, NodeRecord* record) {
  if (!page) return 0;
  FormEvent event(type, record);
  event.SetEventObject(page);
  page->GetEventHandler()->ProcessEvent(event);
  // The answer stays 0 unless a handler called SetResult on this same event while processing it.
  return event.Result();
}

void SendReadProgress(wxWindow* mainWindow, int percent) {
  if (!mainWindow) return;
  wxCommandEvent event(EVT_READ_PROGRESS);
  event.SetInt(percent);
  event.SetEventObject(mainWindow);
  mainWindow->GetEventHandler()->ProcessEvent(event);
}

}  // namespace forms
