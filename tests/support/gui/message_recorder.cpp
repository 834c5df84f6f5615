/*
 * Routes the form library's message boxes and file dialogs to this object; the destructor clears
 * both handlers because they capture this.
 */
#include "support/gui/message_recorder.h"

#include "forms/message_box.h"

namespace guitest {

MessageRecorder::MessageRecorder() {
  forms::SetMessageBoxHandler(
      [this](const wxString& text, const wxString& caption, long, wxWindow*) {
        messages_.push_back({text, caption});
        // answer_ is read on each call, so SetAnswer affects every later box.
        return answer_;
      });
  forms::SetFileDialogHandler([this](wxWindow*, bool) { return chosenFile_; });
}

MessageRecorder::~MessageRecorder() {
  forms::SetMessageBoxHandler({});
  forms::SetFileDialogHandler({});
}

bool MessageRecorder::Shown(const wxString& text) const {
  for (const auto& message : messages_)
    if (message.text == text) return true;
  return false;
}

}  // namespace guitest
