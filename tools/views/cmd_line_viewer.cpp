/*
 * Builds and drives the "Scanner I/O" page: a command line whose text goes to the console's Send,
 * the console's display text shown in a read-only box, and a receive monitor polled by a one-shot
 * timer while the page is shown. Each transport passed to SetCommandTransport gets a fresh console
 * and monitor, so the display, history and flags live in those objects, and the checkboxes only
 * copy their state into console_->Flags(). Entering the page resets the display, the hex view, the
 * log and the scan rate, then starts the timer; leaving stops the timer and the log. Each tick
 * adds any received burst to the display, naming its scans from the device's prefix and terminator
 * blocks, and adds the scans to the scan-rate count.
 */
#include "tools/views/cmd_line_viewer.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "forms/config_form_view.h"
#include "forms/config_session.h"
#include "forms/status_panes.h"
#include "platform/clock.h"
#include "tools/command_parser.h"
#include "tools/messages.h"
#include "tools/scan_names.h"
#include "tools/tool_texts.h"
#include "tools/views/view_save_dialog.h"
#include "tools/views/view_text.h"

namespace tools {
namespace {

// Captions and help texts of the page.
const char* const kSendTip = wxTRANSLATE(
    "Send commands to device. It will save the commands in the comboBox. The maximum number of "
    "the records is 10.");
const char* const kSendHexTip = wxTRANSLATE("The commands which you input using hex.");
const char* const kPackItTip = wxTRANSLATE("Packing the commands which you input.");
const char* const kCommandTip = wxTRANSLATE("Send the commands to the device which you input.");
const char* const kShowHexTip =
    wxTRANSLATE("Outputting the data which the device respond with hex.");
const char* const kAutoClearTip =
    wxTRANSLATE("Only display the current respond. Deleting all the history data.");
const char* const kClearTip = wxTRANSLATE("Deleting all the data which display in the screen now.");
const char* const kLogTip =
    wxTRANSLATE("Save the data to the file. And the name of the file is your giving.");
const char* const kLogToFile = wxTRANSLATE("Log to file");
const char* const kStopLog = wxTRANSLATE("Stop Log...");

}  // namespace

CCmdLineViewer::CCmdLineViewer(devlink::CCommandTransport* transport) {
  // Goes through SetCommandTransport so that a transport given here builds the console and
  // monitor. With nullptr the page has neither, and every handler that tests console_ or monitor_
  // does nothing until the framework passes one.
  SetCommandTransport(transport);
}

CCmdLineViewer::~CCmdLineViewer() {
  // Stops the timer before the members are destroyed, so no further tick is scheduled against the
  // console and monitor as they go.
  receiveTimer_.Stop();
}

void CCmdLineViewer::SetCommandTransport(devlink::CCommandTransport* transport) {
  // A page that has its transport keeps it when the framework passes none.
  if (!transport || transport == GetCommandTransport()) return;
  // The timer is stopped before the console and monitor are replaced and is not restarted here, so
  // after a switch of transport the page polls again only once OnEnterNode runs.
  StopMonitor();
  COVChildFormView::SetCommandTransport(transport);
  // Both objects are rebuilt on the new transport, so the display, the history and the flags held
  // in them start afresh.
  console_ = std::make_unique<CommandConsole>(*transport);
  monitor_ = std::make_unique<ReceiveMonitor>(*transport);
}

void CCmdLineViewer::OnInitialUpdate() {
  // Returns before any control is created when the page is already initialised, so the controls
  // and their bindings are made only once.
  if (initialised_) return;
  // ShowDisplay replaces the whole text on each update, and wxTE_DONTWRAP keeps each line of an
  // entry on one line.
  display_ = new wxTextCtrl(this, kIdDisplay, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
  auto* cmdLabel = new wxStaticText(this, kIdCmdLabel, _("CMD:"));
  // wxTE_PROCESS_ENTER makes Enter in the combo box raise wxEVT_TEXT_ENTER, which is bound below
  // to OnSend, like the Send button.
  command_ = new wxComboBox(this, kIdCommand, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            nullptr, wxTE_PROCESS_ENTER);
  auto* send = new wxButton(this, kIdSend, _("Send"));
  sendHex_ = new wxCheckBox(this, kIdSendHex, _("Send Hex"));
  packIt_ = new wxCheckBox(this, kIdPackIt, _("Pack It"));
  showHex_ = new wxCheckBox(this, kIdShowHex, _("Show Hex"));
  autoClear_ = new wxCheckBox(this, kIdAutoClear, _("Auto Clear"));
  auto* clear = new wxButton(this, kIdClearDisplay, _("Clear Display"));
  logButton_ = new wxButton(this, kIdLogToFile, Tr(kLogToFile));
  scanCount_ = new wxStaticText(this, kIdScanCount, wxEmptyString);

  send->SetToolTip(Tr(kSendTip));
  sendHex_->SetToolTip(Tr(kSendHexTip));
  packIt_->SetToolTip(Tr(kPackItTip));
  command_->SetToolTip(Tr(kCommandTip));
  showHex_->SetToolTip(Tr(kShowHexTip));
  autoClear_->SetToolTip(Tr(kAutoClearTip));
  clear->SetToolTip(Tr(kClearTip));
  logButton_->SetToolTip(Tr(kLogTip));

  auto* commandRow = new wxBoxSizer(wxHORIZONTAL);
  commandRow->Add(cmdLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  commandRow->Add(command_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  commandRow->Add(send, 0, wxALIGN_CENTER_VERTICAL);
  auto* optionRow = new wxBoxSizer(wxHORIZONTAL);
  // The casts give the initializer list a single element type, wxWindow*.
  for (wxWindow* box : {static_cast<wxWindow*>(sendHex_), static_cast<wxWindow*>(packIt_),
                        static_cast<wxWindow*>(showHex_), static_cast<wxWindow*>(autoClear_)}) {
    optionRow->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
  }
  optionRow->AddStretchSpacer();
  optionRow->Add(clear, 0, wxRIGHT, 5);
  optionRow->Add(logButton_, 0);
  auto* page = new wxBoxSizer(wxVERTICAL);
  // The display alone has proportion 1, so it takes all the spare height of the page.
  page->Add(display_, 1, wxEXPAND | wxALL, 5);
  page->Add(scanCount_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  page->Add(commandRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  page->Add(optionRow, 0, wxEXPAND | wxALL, 5);
  SetSizer(page);

  send->Bind(wxEVT_BUTTON, &CCmdLineViewer::OnSend, this);
  command_->Bind(wxEVT_TEXT_ENTER, &CCmdLineViewer::OnSend, this);
  // Every edit reaches OnCommandText, which in hex mode rolls back any text that IsHexCommandText
  // rejects.
  command_->Bind(wxEVT_TEXT, &CCmdLineViewer::OnCommandText, this);
  sendHex_->Bind(wxEVT_CHECKBOX, &CCmdLineViewer::OnSendHex, this);
  // The three flags share one handler that copies all of them at once, so the order of the clicks
  // does not matter.
  for (wxCheckBox* box : {packIt_, showHex_, autoClear_}) {
    box->Bind(wxEVT_CHECKBOX, &CCmdLineViewer::OnFlag, this);
  }
  clear->Bind(wxEVT_BUTTON, &CCmdLineViewer::OnClearDisplay, this);
  logButton_->Bind(wxEVT_BUTTON, &CCmdLineViewer::OnLogToFile, this);
  // Only timer events carrying kReceiveTimerId reach OnTimer; that is the id receiveTimer_ is
  // constructed with.
  Bind(wxEVT_TIMER, &CCmdLineViewer::OnTimer, this, kReceiveTimerId);

  // The base initialisation runs last, after every control exists and is bound.
  CMyChildFormView::OnInitialUpdate();
}

void CCmdLineViewer::Relayout() {
  FitToParent();
  Layout();
}

int CCmdLineViewer::BuildNodes(forms::NodeRecord* records, int capacity) {
  return FillRecord(records, capacity, wxGetTranslation(PageTitle()));
}

int CCmdLineViewer::OnEnterNode(forms::NodeRecord* record) {
  // A zero from the base means the page is not shown; the page then keeps its state and the
  // monitor stays stopped.
  const int shown = COVChildFormView::OnEnterNode(record);
  if (!shown) return 0;
  if (console_) {
    // Each visit starts from an empty display with both counters restarted and the hex view off;
    // the checkbox is cleared below to match.
    console_->Display().Reset();
    console_->Flags().showHex = false;
  }
  // A log left open from an earlier visit is closed before monitoring resumes, and the button
  // label goes back to "Log to file".
  if (monitor_) monitor_->StopLog();
  showHex_->SetValue(false);
  logButton_->SetLabel(Tr(kLogToFile));
  scanRate_.Reset();
  ShowScanCount();
  ShowDisplay();
  // Monitoring starts only after the display and the scan rate have been reset, so the first tick
  // adds to an empty display.
  StartMonitor();
  return shown;
}

int CCmdLineViewer::OnLeaveNode(forms::NodeRecord* record) {
  // The timer stops before the base leaves the page, so no tick runs while the page is hidden.
  // logButton_ is tested because it stays null until OnInitialUpdate runs.
  StopMonitor();
  if (monitor_) monitor_->StopLog();
  if (logButton_) logButton_->SetLabel(Tr(kLogToFile));
  return COVChildFormView::OnLeaveNode(record);
}

void CCmdLineViewer::StartMonitor() {
  // monitorActive_ decides whether ReceiveTick re-arms the timer at its end, so it must be set for
  // the chain of one-shot ticks to continue.
  monitorActive_ = true;
  receiveTimer_.StartOnce(kMonitorPeriodMs);
}

void CCmdLineViewer::StopMonitor() {
  // Clearing the flag first means that a tick already in progress does not re-arm the timer when
  // it ends.
  monitorActive_ = false;
  receiveTimer_.Stop();
}

void CCmdLineViewer::OnTimer(wxTimerEvent&) {
  ReceiveTick();
}

void CCmdLineViewer::ReceiveTick() {
  // The timer is one-shot and restarted at the end, so ticks never overlap, whatever a tick
  // waits for.
  receiveTimer_.Stop();
  // A call made while a tick is in progress returns at once without re-arming, and the running
  // tick restarts the timer when it ends. Without a console or a monitor the chain stops here
  // until StartMonitor runs again.
  if (!monitor_ || !console_ || ticking_) return;
  ticking_ = true;
  TickResult tick = monitor_->Tick();
  if (!tick.burst.empty()) {
    // The prefixes and terminators as last read or edited say where each scan's code ID or AIM
    // identifier stands.
    forms::IConfigSession* device = GetDevice();
    // The slot counts start at zero, so when there is no device or no block, FramingFromBlocks
    // gets null pointers with zero slots.
    int prefixSlots = 0, terminatorSlots = 0;
    const uint32_t* prefix = device ? device->Block(params::kPrefixBlockId, &prefixSlots) : nullptr;
    const uint32_t* terminators =
        device ? device->Block(params::kTerminatorBlockId, &terminatorSlots) : nullptr;
    const ScanFraming framing =
        FramingFromBlocks(prefix, prefixSlots, terminators, terminatorSlots);
    // AddReceived returns the number of scans in the burst; that number feeds the per-minute rate,
    // stamped with the monotonic clock.
    const int scans = console_->Display().AddReceived(tick.burst.data(), tick.burst.size(),
                                                      console_->Flags().showHex,
                                                      console_->Flags().autoClear, &framing);
    scanRate_.Add(platform::MonotonicMs(), scans);
    ShowDisplay();
  }
  // The count line is refreshed on idle ticks as well, because the per-minute rate depends on the
  // current time.
  ShowScanCount();
  if (tick.logFailed) {
    // A log that cannot grow (full disk, removed folder) stops instead of failing every tick.
    monitor_->StopLog();
    logButton_->SetLabel(Tr(kLogToFile));
    // The transport's error text is appended to the translated message, so the status shows why
    // writing stopped.
    ShowStatus(Tr(kMsgLogWriteFailed) + wxString::FromUTF8(tick.logError));
  }
  ticking_ = false;
  // The timer is re-armed only while the monitor is active, so a StopMonitor call during the tick
  // ends the chain.
  if (monitorActive_) receiveTimer_.StartOnce(kMonitorPeriodMs);
}

void CCmdLineViewer::ShowDisplay() {
  if (!console_) return;
  // ChangeValue raises no wxEVT_TEXT. ShowPosition(0) keeps the view at the top, where the newest
  // entry stands.
  display_->ChangeValue(DisplayText(console_->Display().Text()));
  display_->ShowPosition(0);
}

void CCmdLineViewer::ShowScanCount() {
  if (!scanCount_) return;
  const wxString line = wxString::Format(Tr(kScanCountFormat), scanRate_.Total(),
                                         scanRate_.PerMinute(platform::MonotonicMs()));
  // Set only on a change, so that an idle monitor does not repaint the line every tick.
  if (scanCount_->GetLabel() != line) scanCount_->SetLabel(line);
}

void CCmdLineViewer::ShowStatus(const wxString& text) {
  SetStatusText(forms::kPaneMessage, text);
}

void CCmdLineViewer::OnSend(wxCommandEvent&) {
  // Without a console or an open link, nothing is sent; the configuration view's ConnectCommand
  // runs instead when that view exists.
  if (!console_ || !GetCommandTransport() || !GetCommandTransport()->IsLinkOpen()) {
    if (forms::CConfigFormView* view = forms::CConfigFormView::Instance()) view->ConnectCommand();
    return;
  }
  const wxString text = command_->GetValue();
  // An empty command is ignored, and the history and the display stay as they are.
  if (text.empty()) return;
  command_->SetInsertionPointEnd();

  std::vector<std::string> status;
  // Send may add lines to status. They are shown in turn below, so the message pane ends with the
  // last one.
  const SendOutcome outcome = console_->Send(std::string(text.utf8_str()), &status);
  // The history list follows the console's, newest first.
  command_->Set(wxArrayString());
  for (const std::string& entry : console_->History().Entries()) {
    command_->Append(wxString::FromUTF8(entry));
  }
  command_->ChangeValue(text);
  acceptedCommand_ = text;
  command_->SetInsertionPointEnd();
  for (const std::string& line : status) ShowStatus(wxString::FromUTF8(line));
  // Only these two outcomes redraw the display; any other outcome leaves it as it was and reports
  // only through the status lines.
  if (outcome == SendOutcome::kAnswered || outcome == SendOutcome::kNoAnswer) ShowDisplay();
}

void CCmdLineViewer::OnSendHex(wxCommandEvent&) {
  // Switching hex on while the box holds text that IsHexCommandText rejects empties the box, so
  // OnCommandText has hex text to roll back to.
  if (console_) console_->Flags().sendHex = sendHex_->GetValue();
  if (sendHex_->GetValue() && !IsHexCommandText(std::string(command_->GetValue().utf8_str()))) {
    command_->ChangeValue(wxEmptyString);
  }
  // Recorded in both modes, since the ChangeValue above raised no text event that would have
  // updated it.
  acceptedCommand_ = command_->GetValue();
}

void CCmdLineViewer::OnCommandText(wxCommandEvent&) {
  const wxString text = command_->GetValue();
  // In hex mode an edit that IsHexCommandText rejects is undone: the last accepted text returns
  // and the caret steps back one place, limited to that text's length. Example: a rejected
  // character typed at the end of a four-character text leaves the caret at 5; the text reverts
  // and the caret goes to min(4, 4) = 4.
  if (sendHex_->GetValue() && !IsHexCommandText(std::string(text.utf8_str()))) {
    const long caret = command_->GetInsertionPoint();
    command_->ChangeValue(acceptedCommand_);
    command_->SetInsertionPoint(
        std::min<long>(caret > 0 ? caret - 1 : 0, static_cast<long>(acceptedCommand_.length())));
    return;
  }
  // The text passed the check, or hex mode is off, so it becomes the text that later rollbacks
  // return to.
  acceptedCommand_ = text;
}

void CCmdLineViewer::OnFlag(wxCommandEvent&) {
  if (!console_) return;
  // All three flags are copied on any click, so the console always matches the checkboxes after a
  // change.
  console_->Flags().packIt = packIt_->GetValue();
  console_->Flags().showHex = showHex_->GetValue();
  console_->Flags().autoClear = autoClear_->GetValue();
}

void CCmdLineViewer::OnClearDisplay(wxCommandEvent&) {
  if (!console_) return;
  // Clear restarts only the exchange counter, while OnEnterNode's Reset restarts both counters;
  // the scan total and rate restart here too.
  console_->Display().Clear();
  scanRate_.Reset();
  ShowScanCount();
  ShowDisplay();
}

void CCmdLineViewer::OnLogToFile(wxCommandEvent&) {
  // The button toggles: while a log is open, a click only stops the log and restores the label.
  if (!monitor_ || !console_) return;
  if (monitor_->Logging()) {
    monitor_->StopLog();
    logButton_->SetLabel(Tr(kLogToFile));
    return;
  }
  const wxString path = ChooseSaveFile(this, {wxEmptyString, Tr(kLogFileFilter), "txt"});
  // An empty path returns without starting a log, and the label stays "Log to file".
  if (path.empty()) return;
  std::string error;
  // StartLog gets the display text as it stands together with the path. On failure the label is
  // left unchanged and the error is appended to the status message.
  if (!monitor_->StartLog(std::string(path.utf8_str()), console_->Display().Text(), &error)) {
    ShowStatus(Tr(kMsgLogWriteFailed) + wxString::FromUTF8(error));
    return;
  }
  logButton_->SetLabel(Tr(kStopLog));
}

}  // namespace tools
