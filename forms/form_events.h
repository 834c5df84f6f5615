#pragma once

#include <wx/event.h>

namespace forms {

struct NodeRecord;

// The messages by which the view drives its pages. They are delivered synchronously to the
// page's own handler, so the sender sees the page's answer in Result().
class FormEvent : public wxEvent {
 public:
  FormEvent(wxEventType type, NodeRecord* record) : wxEvent(0, type), record_(record) {}
  wxEvent* Clone() const override { return new FormEvent(*this); }

  NodeRecord* Record() const { return record_; }
  int Result() const { return result_; }
  void SetResult(int result) { result_ = result; }

 private:
  NodeRecord* record_;
  int result_ = 0;
};

wxDECLARE_EVENT(EVT_FORM_RELAYOUT, FormEvent);
wxDECLARE_EVENT(EVT_FORM_LEAVE, FormEvent);
wxDECLARE_EVENT(EVT_FORM_ENTER, FormEvent);
wxDECLARE_EVENT(EVT_FORM_COMMIT, FormEvent);
wxDECLARE_EVENT(EVT_FORM_REFRESH, FormEvent);

// Sends a form message to a page and returns its answer (0 when the page did not handle it).
int SendFormMessage(wxWindow* page, wxEventType type, NodeRecord* record = nullptr);

// The read progress for the status bar of the main window: a percent, 0 hides the bar.
wxDECLARE_EVENT(EVT_READ_PROGRESS, wxCommandEvent);
void SendReadProgress(wxWindow* mainWindow, int percent);

}  // namespace forms
