#pragma once

#include <wx/dialog.h>

class wxRadioButton;

namespace shell {

// "Select Language": the choice is stored in "./sysConf.txt" and used from the next start.
class CSelectLanguageDlg : public wxDialog {
 public:
  enum Id { kRadioEnglish = 2019, kRadioChinese = 2020, kButtonOk = 1007 };

  explicit CSelectLanguageDlg(wxWindow* parent);

 private:
  void OnOk(wxCommandEvent& event);

  wxRadioButton* english_ = nullptr;
  wxRadioButton* chinese_ = nullptr;
};

}  // namespace shell
