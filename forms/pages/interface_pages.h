#pragma once

#include "forms/leaf_form.h"
#include "params/catalogue.h"

namespace forms {

// "Connect method": the interface type, and beside it the one group of settings that applies
// to that type (serial line, USB keyboard or Bluetooth).
class CInterfaceView : public CLeafForm {
 public:
  enum Id {
    kBoxConnect = 2145,
    kRadioRs232 = 2019,
    kRadioDataPipe = 2023,
    kRadioKeyboard = 2020,
    kRadioComEmulation = 2024,
    kRadioBluetooth = 2022,
    kRadioHidPos = 2021,
    kBoxSerial = 1228,
    kListBaud = 1045,
    kListDataBits = 1046,
    kListParity = 1047,
    kListStopBits = 1048,
    kBoxKeyboard = 1224,
    kLabelCountry = 1225,
    kListCountry = 1049,
    kListStrokeDelay = 1050,
    kBoxBluetooth = 1220,
    kEditName = 1001,
    kEditPassword = 1006,
  };
  // Control groups of the page: the interface radios and the three setting groups.
  enum Group {
    kGroupConnect = 161,
    kGroupBluetooth = 162,
    kGroupSerial = 163,
    kGroupKeyboard = 164
  };
  static constexpr int kBlock = 188;

  CInterfaceView();
  void OnInitialUpdate() override;
  // The setting group shown for an interface type; 0 when the type has none.
  static int SettingGroupFor(uint32_t interfaceType);

 protected:
  void LoadControls() override;
  void StoreControls() override;
  void ArrangeControls() override;

 private:
  void ShowSettingGroup(uint32_t interfaceType);
  void OnInterfaceRadio(wxCommandEvent& event);
  uint32_t* Block() const;
  // Stores a Bluetooth text the user changed (with its length) through its catalogue row.
  void StoreText(int editId, const wxString& shown, const params::ParamDef& row, int shownBytes);

  // The name and password as the editors were given them: a text left as shown is never
  // written back, so bytes the editor cannot show survive a visit.
  wxString shownName_;
  wxString shownPassword_;
};

// "Working Mode": reading mode, lamps, sensitivity, delays and the oscillator.
class CReadModeForm : public CLeafForm {
 public:
  CReadModeForm();
};

}  // namespace forms
