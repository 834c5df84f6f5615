#pragma once

#include <memory>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "link/discovery/device_select_model.h"
#include "link/discovery/scan_owner.h"
#include "link/discovery/scan_table.h"
#include "link/settings_selector.h"

class wxButton;
class wxChoice;
class wxGauge;
class wxPanel;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace shell {

// "Selection": how the program reaches the scanner. The settings page picks a port and its
// line settings (or the USB data pipe); "OK" with Auto in a list searches the ports and the
// search page lists what answered. What is decided lives in DeviceSelectModel; this window shows
// it and forwards its controls to it.
class CDeviceSelectDlg : public wxDialog,
                         public devlink::ISettingsSelector,
                         public discovery::IScanOwner {
 public:
  enum Id {
    kBoxCable = 1024,
    kRadioSerial = 1020,
    kRadioUsb = 1021,
    kBoxComParam = 1025,
    kLabelPort = 1026,
    kLabelBaud = 1027,
    kLabelDataBits = 1028,
    kLabelStopBits = 1029,
    kLabelParity = 1030,
    kListPort = 1014,
    kListBaud = 1015,
    kListDataBits = 1016,
    kListStopBits = 1017,
    kListParity = 1018,
    kSearchFrame = 1031,
    kSearchProgress = 1008,
    kProgressText = 1032,
    kSearchingText = 1033,
    kBoxDeviceSelection = 1034,
    kLabelFoundPort = 1035,
    kLabelFoundBaud = 1036,
    kListFound = 1022,
    kEditFoundBaud = 1001,
    kButtonBack = 3,
    kButtonOk = 1,
    kButtonCancel = 2,
  };

  explicit CDeviceSelectDlg(wxWindow* parent);
  ~CDeviceSelectDlg() override;

  // ISettingsSelector: shows the dialog modally, starting from *settings.
  bool SelectSettings(devlink::SerialSettings* settings) override;
  // IScanOwner: the engine's poll timer.
  bool SchedulePoll(int delayMs) override;
  void CancelPoll() override;

  const discovery::DeviceSelectModel& Model() const { return model_; }
  const discovery::ScanTable& Scan() const { return table_; }

 private:
  void BuildControls();
  std::vector<discovery::PortChoice> TestedPorts() const;
  void FillSettingsPage();
  void ShowSettingsFromModel();
  void ShowPage(discovery::DeviceSelectModel::Page page);
  discovery::ChoiceIndices ShownChoices() const;
  void ShowSearchState();

  void OnSerialClicked(wxCommandEvent& event);
  void OnUsbClicked(wxCommandEvent& event);
  void OnPortChanged(wxCommandEvent& event);
  void OnFoundChanged(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);
  void OnBack(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnRefreshTimer(wxTimerEvent& event);
  void OnPollTimer(wxTimerEvent& event);

  discovery::DeviceSelectModel model_;
  discovery::ScanTable table_;
  wxTimer refreshTimer_;
  wxTimer pollTimer_;
  wxPanel* settingsPage_ = nullptr;
  wxPanel* searchPage_ = nullptr;
  wxRadioButton* serial_ = nullptr;
  wxRadioButton* usb_ = nullptr;
  wxChoice* lists_[5] = {};
  wxGauge* progress_ = nullptr;
  wxStaticText* progressText_ = nullptr;
  wxChoice* found_ = nullptr;
  wxTextCtrl* foundBaud_ = nullptr;
  wxButton* back_ = nullptr;
  wxButton* ok_ = nullptr;
  size_t foundShown_ = 0;
};

// The dialog as the connect's selector.
std::unique_ptr<devlink::ISettingsSelector> MakeDeviceSelector(wxWindow* parent);

}  // namespace shell
