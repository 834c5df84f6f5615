#pragma once

#include <wx/dialog.h>

namespace shell {

// The about box: the product picture, the name and version, and "OK".
class CAboutDlg : public wxDialog {
 public:
  explicit CAboutDlg(wxWindow* parent);
};

}  // namespace shell
