#pragma once

#include <array>
#include <string>

#include "forms/leaf_form.h"

namespace forms {

// The "Products" page: the device's identity, its two power-on flags, and the buttons that act
// on the device's stored configurations and on configuration files on the PC.
class CParamOverall : public CLeafForm {
 public:
  // Control ids of the page.
  enum Id {
    kBoxProducts = 2193,
    kLabelSerial = 2196,
    kEditSerial = 2142,
    kLabelDate = 2197,
    kEditDate = 2145,
    kLabelFirmware = 2198,
    kFirmwareText = 2144,
    kBoxProgramming = 2155,
    kButtonClose = 1007,
    kButtonOpen = 1008,
    kCheckProgrammingInfo = 2039,
    kBoxProductParam = 2191,
    kCheckPowerOnDisplay = 2136,
    kLabelEsn = 2195,
    kEditEsn = 2139,
    kButtonSaveUserDefault = 2046,
    kButtonLoadUserDefault = 2047,
    kButtonLoadFactoryDefault = 2048,
    kButtonSaveToPc = 1235,
    kButtonLoadFromPc = 1236,
    kButtonRestoreBackup = 1237,
  };

  CParamOverall();
  void OnInitialUpdate() override;

 protected:
  void LoadControls() override;
  void StoreControls() override;
  wxString ChangedTitle() const override;
  wxString PlainTitle() const override;

 private:
  // One identity field: its editor, its catalogue row, and whether a store leaves the field's
  // last byte a NUL (takes one byte less than the row holds).
  struct Identity {
    int editId;
    const char* row;
    bool endsWithNul;
  };
  static const std::array<Identity, 3> kIdentities;

  void OnDeviceCommand(wxCommandEvent& event);
  void OnSaveToPc(wxCommandEvent& event);
  void OnLoadFromPc(wxCommandEvent& event);
  void OnRestoreBackup(wxCommandEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void StoreIdentity(uint32_t* block, const Identity& field, size_t index);
  // The current copies of the blocks of the page's rows; false when the session lacks one.
  bool Blocks(uint32_t** info, uint32_t** flag) const;

  // The texts last shown, so that leaving the page unchanged never rewrites a field.
  std::array<std::string, 3> shown_;
};

}  // namespace forms
