/*
 * A modal dialog that chooses between English and simplified Chinese, opening on the current
 * language. On OK it writes the choice to the settings file; the interface itself changes only at
 * the next start.
 */
#include "shell/language_dialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "forms/message_box.h"
#include "shell/language.h"

namespace shell {

CSelectLanguageDlg::CSelectLanguageDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Select Language")) {
  english_ = new wxRadioButton(this, kRadioEnglish, _("English (U.S.)"), wxDefaultPosition,
                               wxDefaultSize, wxRB_GROUP);
  chinese_ = new wxRadioButton(this, kRadioChinese, _("Chinese (Simplified)"));
  auto* ok = new wxButton(this, kButtonOk, _("OK"));
  ok->SetDefault();
  (CurrentLanguage() == kChinese ? chinese_ : english_)->SetValue(true);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(english_, 0, wxALL, 10);
  sizer->Add(chinese_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  sizer->Add(ok, 0, wxALIGN_CENTER | wxALL, 10);
  SetSizerAndFit(sizer);
  // The second Fit applies the 260-pixel minimum width after SetSizerAndFit has sized the dialog
  // to its content.
  SetMinSize(wxSize(260, -1));
  Fit();
  CentreOnParent();
  Bind(wxEVT_BUTTON, &CSelectLanguageDlg::OnOk, this, kButtonOk);
  // Escape ends with wxID_CANCEL, leaving both the file and the language untouched.
  SetEscapeId(wxID_CANCEL);
}

void CSelectLanguageDlg::OnOk(wxCommandEvent& /*event*/) {
  const int index = chinese_->GetValue() ? kChinese : kEnglish;
  std::string error;
  // A failed write shows the reason and ends with wxID_CANCEL, and the current language stays as
  // it was.
  if (!WriteLanguageToSettingsFile(index, &error)) {
    forms::ShowMessage(
        wxString::Format(_("The language could not be saved: %s"), wxString::FromUTF8(error)),
        _("Error"), wxOK | wxICON_ERROR, this);
    EndModal(wxID_CANCEL);
    return;
  }
  // The restart notice appears only when the choice differs. SetCurrentLanguage records it, so the
  // dialog opens on the new choice next time and choosing it again raises no second notice.
  if (index != CurrentLanguage()) {
    SetCurrentLanguage(index);
    forms::ShowMessage(_("You must restart Velcon for this change to take effect."), _("Velcon"),
                       wxOK | wxICON_INFORMATION, this);
  }
  EndModal(wxID_OK);
}

}  // namespace shell
