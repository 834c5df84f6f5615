#pragma once

#include <memory>

#include <wx/timer.h>

#include "forms/child_form_view.h"
#include "tools/command_console.h"
#include "tools/receive_monitor.h"
#include "tools/scan_rate.h"

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxTextCtrl;

class wxStaticText;

namespace tools {

// Control ids of the "Scanner I/O" page.
enum CmdLineControl {
  kIdDisplay = 2201,
  kIdCmdLabel = 2202,
  kIdCommand = 1045,
  kIdSend = 2203,
  kIdSendHex = 1002,
  kIdPackIt = 1003,
  kIdShowHex = 1051,
  kIdAutoClear = 1004,
  kIdClearDisplay = 1007,
  kIdLogToFile = 1008,
  kIdScanCount = 2204,
};
inline constexpr int kReceiveTimerId = 11;

// The "Scanner I/O" page: the command console, and while the page is shown the receive monitor
// on a 20 ms timer that never overlaps itself and skips its tick while the link is busy.
class CCmdLineViewer : public forms::COVChildFormView {
 public:
  // The page talks to the device through transport; the framework may hand it another one.
  explicit CCmdLineViewer(devlink::CCommandTransport* transport = nullptr);
  ~CCmdLineViewer() override;

  void OnInitialUpdate() override;
  void Relayout() override;
  int CountNodes() override { return 1; }
  int BuildNodes(forms::NodeRecord* records, int capacity) override;
  int OnEnterNode(forms::NodeRecord* record) override;
  int OnLeaveNode(forms::NodeRecord* record) override;
  wxString PageTitle() const override { return "Scanner I/O"; }
  void SetCommandTransport(devlink::CCommandTransport* transport) override;

  bool MonitorActive() const { return receiveTimer_.IsRunning() || ticking_; }
  // One tick of the receive monitor, as the timer runs it.
  void ReceiveTick();
  CommandConsole* Console() { return console_.get(); }
  ReceiveMonitor* Monitor() { return monitor_.get(); }

 private:
  void StartMonitor();
  void StopMonitor();
  void ShowDisplay();
  void ShowStatus(const wxString& text);
  void ShowScanCount();

  void OnSend(wxCommandEvent& event);
  void OnSendHex(wxCommandEvent& event);
  void OnCommandText(wxCommandEvent& event);
  void OnFlag(wxCommandEvent& event);
  void OnClearDisplay(wxCommandEvent& event);
  void OnLogToFile(wxCommandEvent& event);
  void OnTimer(wxTimerEvent& event);

  std::unique_ptr<CommandConsole> console_;
  std::unique_ptr<ReceiveMonitor> monitor_;
  wxTimer receiveTimer_{this, kReceiveTimerId};
  bool monitorActive_ = false;
  bool ticking_ = false;
  ScanRate scanRate_;
  wxString acceptedCommand_;  // the command text before the last edit (hex mode)

  wxTextCtrl* display_ = nullptr;
  wxComboBox* command_ = nullptr;
  wxCheckBox* sendHex_ = nullptr;
  wxCheckBox* packIt_ = nullptr;
  wxCheckBox* showHex_ = nullptr;
  wxCheckBox* autoClear_ = nullptr;
  wxButton* logButton_ = nullptr;
  wxStaticText* scanCount_ = nullptr;
};

}  // namespace tools
