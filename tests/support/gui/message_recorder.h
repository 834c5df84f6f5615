#pragma once

// Velcon's message boxes and file dialogs answered by the test (the library velcon_form_test,
// for tests of windows built on the form framework).

#include <vector>

#include <wx/defs.h>
#include <wx/string.h>

namespace guitest {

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

}  // namespace guitest
