#pragma once

// Scripts for Velcon's Device Selection dialog, for GUI tests that link the shell.

#include <wx/dialog.h>

#include "shell/device_select_dlg.h"
#include "support/gui/gui_test.h"

namespace guitest {

// The dialog's settings page with COM3 at 115200 8N1 (the port list holds Auto, then COM3).
inline void ChooseCom3(wxDialog* dialog) {
  using Dlg = shell::CDeviceSelectDlg;
  ChooseRadio(dialog, Dlg::kRadioSerial);
  Choose(dialog, Dlg::kListPort, 1);
  Choose(dialog, Dlg::kListBaud, 1);
  Click(dialog, Dlg::kButtonOk);
}

}  // namespace guitest
