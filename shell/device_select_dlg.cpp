/*
 * Shows two pages in one dialog: a settings page with the cable type and five line-setting lists,
 * and a search page with progress and found devices. DeviceSelectModel makes every decision; this
 * window copies the model's state into the controls and forwards each control event back to it.
 * SelectSettings seeds the model from the caller's settings and freshly tested ports, runs the
 * dialog modally and copies the result back on OK. During a search, the poll timer drives the
 * ScanTable through the IScanOwner calls. The refresh timer asks the model to update and redraws
 * progress and the found list. Both timers are one-shot and are rearmed only on request.
 */
#include "shell/device_select_dlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "link/discovery/port_memory.h"
#include "link/discovery/sys_conf.h"
#include "link/port_list.h"

namespace shell {
namespace {

using Page = discovery::DeviceSelectModel::Page;
using Outcome = discovery::DeviceSelectModel::OkOutcome;

// Keeps the order of the texts, so an index in the model and in the control name the same entry.
wxArrayString ToArray(const std::vector<std::string>& texts) {
  wxArrayString items;
  for (const auto& text : texts) items.Add(wxString::FromUTF8(text));
  return items;
}

}  // namespace

// Both timers name this dialog as their owner, so their wxEVT_TIMER events reach the handlers
// bound below by timer id.
CDeviceSelectDlg::CDeviceSelectDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Selection"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      model_(discovery::ReadSysConfHead()),
      refreshTimer_(this),
      pollTimer_(this) {
  // A device found before is tried at its last settings first.
  table_.SetPortMemory(std::make_shared<discovery::PortMemory>());
  BuildControls();
  Bind(wxEVT_RADIOBUTTON, &CDeviceSelectDlg::OnSerialClicked, this, kRadioSerial);
  Bind(wxEVT_RADIOBUTTON, &CDeviceSelectDlg::OnUsbClicked, this, kRadioUsb);
  Bind(wxEVT_CHOICE, &CDeviceSelectDlg::OnPortChanged, this, kListPort);
  Bind(wxEVT_CHOICE, &CDeviceSelectDlg::OnFoundChanged, this, kListFound);
  Bind(wxEVT_BUTTON, &CDeviceSelectDlg::OnOk, this, kButtonOk);
  Bind(wxEVT_BUTTON, &CDeviceSelectDlg::OnBack, this, kButtonBack);
  Bind(wxEVT_BUTTON, &CDeviceSelectDlg::OnCancel, this, kButtonCancel);
  // Closing from the title bar goes to OnClose, which cancels any search before ending the modal
  // loop.
  Bind(wxEVT_CLOSE_WINDOW, &CDeviceSelectDlg::OnClose, this);
  Bind(wxEVT_TIMER, &CDeviceSelectDlg::OnRefreshTimer, this, refreshTimer_.GetId());
  Bind(wxEVT_TIMER, &CDeviceSelectDlg::OnPollTimer, this, pollTimer_.GetId());
  // Escape acts as the Cancel button, so it also goes through OnCancel and cancels any search.
  SetEscapeId(kButtonCancel);
}

CDeviceSelectDlg::~CDeviceSelectDlg() {
  refreshTimer_.Stop();
  // No worker may outlive the table it reports to.
  table_.StopScan();
  // After the scan stops, the table is detached from this dialog, so it can no longer ask a
  // destroyed window to schedule polls.
  table_.SetScanOwner(nullptr);
  pollTimer_.Stop();
}

void CDeviceSelectDlg::BuildControls() {
  // Settings page.
  settingsPage_ = new wxPanel(this);
  // The radio buttons are children of the cable box. wxRB_GROUP on the first one starts a group,
  // so the two buttons are exclusive.
  auto* cableBox = new wxStaticBoxSizer(new wxStaticBox(settingsPage_, kBoxCable, _("Cable Type")),
                                        wxHORIZONTAL);
  serial_ = new wxRadioButton(cableBox->GetStaticBox(), kRadioSerial, _("Serial Ports"),
                              wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  usb_ = new wxRadioButton(cableBox->GetStaticBox(), kRadioUsb, _("USB"));
  cableBox->Add(serial_, 1, wxALL, 6);
  cableBox->Add(usb_, 1, wxALL, 6);

  auto* paramBox = new wxStaticBoxSizer(
      new wxStaticBox(settingsPage_, kBoxComParam, _("COM Param")), wxVERTICAL);
  // Two columns (label and list) with a 6-pixel vertical and 10-pixel horizontal gap. Column 1
  // grows, so the lists take any extra width.
  auto* grid = new wxFlexGridSizer(2, 6, 10);
  grid->AddGrowableCol(1);
  // These arrays are parallel, and lists_ follows the same order: 0 port, 1 baud, 2 data bits, 3
  // stop bits, 4 parity. ShownChoices and OnPortChanged index lists_ by these positions.
  const int labelIds[5] = {kLabelPort, kLabelBaud, kLabelDataBits, kLabelStopBits, kLabelParity};
  const int listIds[5] = {kListPort, kListBaud, kListDataBits, kListStopBits, kListParity};
  const wxString labels[5] = {_("Port:"), _("Baud Rate:"), _("Data Bits:"), _("Stop Bits:"),
                              _("Parity:")};
  for (int i = 0; i < 5; ++i) {
    grid->Add(new wxStaticText(paramBox->GetStaticBox(), labelIds[i], labels[i]), 0,
              wxALIGN_CENTER_VERTICAL);
    lists_[i] = new wxChoice(paramBox->GetStaticBox(), listIds[i]);
    lists_[i]->SetMinSize(wxSize(140, -1));
    grid->Add(lists_[i], 1, wxEXPAND);
  }
  paramBox->Add(grid, 1, wxEXPAND | wxALL, 6);
  auto* settingsSizer = new wxBoxSizer(wxVERTICAL);
  settingsSizer->Add(cableBox, 0, wxEXPAND | wxALL, 6);
  settingsSizer->Add(paramBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
  settingsPage_->SetSizer(settingsSizer);

  // Search page.
  searchPage_ = new wxPanel(this);
  auto* frame =
      new wxStaticBoxSizer(new wxStaticBox(searchPage_, kSearchFrame, wxString()), wxVERTICAL);
  wxWindow* frameBox = frame->GetStaticBox();
  progressText_ = new wxStaticText(frameBox, kProgressText, _("Progress:"));
  progress_ = new wxGauge(frameBox, kSearchProgress, discovery::DeviceSelectModel::kProgressRange,
                          wxDefaultPosition, wxSize(240, 18));
  auto* searching = new wxStaticText(frameBox, kSearchingText, wxString());
  searching->Hide();
  auto* deviceBox = new wxStaticBoxSizer(
      new wxStaticBox(frameBox, kBoxDeviceSelection, _("Device Selection")), wxVERTICAL);
  auto* foundGrid = new wxFlexGridSizer(2, 6, 10);
  foundGrid->AddGrowableCol(1);
  foundGrid->Add(new wxStaticText(deviceBox->GetStaticBox(), kLabelFoundPort, _("Port:")), 0,
                 wxALIGN_CENTER_VERTICAL);
  found_ = new wxChoice(deviceBox->GetStaticBox(), kListFound);
  foundGrid->Add(found_, 1, wxEXPAND);
  foundGrid->Add(new wxStaticText(deviceBox->GetStaticBox(), kLabelFoundBaud, _("Baudrate:")), 0,
                 wxALIGN_CENTER_VERTICAL);
  // Read-only; it shows only the baud of the device selected in found_.
  foundBaud_ = new wxTextCtrl(deviceBox->GetStaticBox(), kEditFoundBaud, wxString(),
                              wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  foundGrid->Add(foundBaud_, 1, wxEXPAND);
  deviceBox->Add(foundGrid, 1, wxEXPAND | wxALL, 6);
  frame->Add(progressText_, 0, wxALL, 6);
  frame->Add(progress_, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
  frame->Add(searching, 0, wxALL, 6);
  frame->Add(deviceBox, 0, wxEXPAND | wxALL, 6);
  auto* searchSizer = new wxBoxSizer(wxVERTICAL);
  searchSizer->Add(frame, 1, wxEXPAND | wxALL, 6);
  searchPage_->SetSizer(searchSizer);

  // Buttons.
  back_ = new wxButton(this, kButtonBack, _("Back"));
  ok_ = new wxButton(this, kButtonOk, _("OK"));
  auto* cancel = new wxButton(this, kButtonCancel, _("Cancel"));
  // OK is the default button, so Enter runs OnOk on either page.
  ok_->SetDefault();
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(back_, 0, wxALL, 4);
  buttons->Add(ok_, 0, wxALL, 4);
  buttons->Add(cancel, 0, wxALL, 4);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // Both pages take proportion 1 in the same sizer, and only one is shown at a time, so the
  // visible page fills the space.
  sizer->Add(settingsPage_, 1, wxEXPAND);
  sizer->Add(searchPage_, 1, wxEXPAND);
  sizer->Add(buttons, 0, wxEXPAND | wxALL, 6);
  SetSizer(sizer);
  // First the dialog is fitted to the settings page alone. Then the minimum is measured with only
  // the search page shown, and the minimum client size becomes the larger of each dimension. For
  // example, a 300×200 settings page and a 260×240 search page give a minimum of 300×240. The
  // final Fit leaves the settings page shown.
  searchPage_->Hide();
  Fit();
  // Both pages fit in the same dialog, so switching pages never resizes it.
  searchPage_->Show();
  settingsPage_->Hide();
  // CalcMin measures the search layout without resizing the window; the client size at this point
  // is still the settings page's.
  const wxSize searchSize = GetSizer()->CalcMin();
  searchPage_->Hide();
  settingsPage_->Show();
  SetMinClientSize(
      wxSize(std::max(searchSize.x, GetClientSize().x), std::max(searchSize.y, GetClientSize().y)));
  Fit();
}

// Asks CPortList to enumerate and test the ports on every call, so the lists reflect the ports as
// they are now. GetPort returns the number and writes the name into port.name.
std::vector<discovery::PortChoice> CDeviceSelectDlg::TestedPorts() const {
  devlink::CPortList list;
  list.EnumerateAndTest();
  std::vector<discovery::PortChoice> ports;
  for (int i = 0; i < list.PortCount(); ++i) {
    discovery::PortChoice port;
    port.number = list.GetPort(i, &port.name);
    ports.push_back(port);
  }
  return ports;
}

// A null pointer returns false without showing anything. The model receives *settings before Open
// gets the freshly tested ports.
bool CDeviceSelectDlg::SelectSettings(devlink::SerialSettings* settings) {
  if (!settings) return false;
  model_.SetResult(*settings);
  model_.Open(TestedPorts());
  ShowSettingsFromModel();
  CentreOnParent();
  // Cancel, Escape or the close box all leave *settings untouched; it changes only on wxID_OK.
  if (ShowModal() != wxID_OK) return false;
  *settings = model_.Result();
  return true;
}

// Rebuilds all five lists from the model's texts and applies its selections. An index that is
// negative or past the end, such as 7 for a four-item list, is skipped. Enabling follows the model
// for all five lists, and the settings page is always the one shown at the end.
void CDeviceSelectDlg::ShowSettingsFromModel() {
  serial_->SetValue(model_.SerialRadioChecked());
  usb_->SetValue(model_.UsbRadioChecked());
  const discovery::ChoiceLists& texts = model_.Lists();
  const std::vector<std::string>* contents[5] = {&texts.ports, &texts.bauds, &texts.dataBits,
                                                 &texts.stopBits, &texts.parities};
  const discovery::ChoiceIndices& shown = model_.Selection();
  const int selections[5] = {shown.port, shown.baud, shown.dataBits, shown.stopBits, shown.parity};
  for (int i = 0; i < 5; ++i) {
    lists_[i]->Set(ToArray(*contents[i]));
    if (selections[i] >= 0 && selections[i] < static_cast<int>(lists_[i]->GetCount()))
      lists_[i]->SetSelection(selections[i]);
    lists_[i]->Enable(model_.ListsEnabled());
  }
  ShowPage(Page::kSettings);
}

// Back is usable only on the search page. OK is re-enabled only for the settings page; on the
// search page, OnOk and ShowSearchState decide its state.
void CDeviceSelectDlg::ShowPage(Page page) {
  const bool settings = page == Page::kSettings;
  settingsPage_->Show(settings);
  searchPage_->Show(!settings);
  back_->Enable(!settings);
  if (settings) ok_->Enable();
  Layout();
}

// Re-tests the ports and lets the model refill its lists before they are shown. This is used after
// a cable switch and on returning from the search.
void CDeviceSelectDlg::FillSettingsPage() {
  model_.FillSettingsPage(TestedPorts());
  ShowSettingsFromModel();
}

// Reads the selections in lists_ order. A list with nothing selected gives wxNOT_FOUND (-1), which
// goes to the model unchanged.
discovery::ChoiceIndices CDeviceSelectDlg::ShownChoices() const {
  discovery::ChoiceIndices indices;
  indices.port = lists_[0]->GetSelection();
  indices.baud = lists_[1]->GetSelection();
  indices.dataBits = lists_[2]->GetSelection();
  indices.stopBits = lists_[3]->GetSelection();
  indices.parity = lists_[4]->GetSelection();
  return indices;
}

// The model decides whether the click needs the lists rebuilt from a new port test (true) or only
// a redraw of its current state (false).
void CDeviceSelectDlg::OnSerialClicked(wxCommandEvent& /*event*/) {
  if (model_.SerialPortsClicked())
    FillSettingsPage();
  else
    ShowSettingsFromModel();
}

void CDeviceSelectDlg::OnUsbClicked(wxCommandEvent& /*event*/) {
  if (model_.UsbClicked())
    FillSettingsPage();
  else
    ShowSettingsFromModel();
}

// The model may pick a baud for the newly chosen port, given the one currently shown. A negative
// or out-of-range answer leaves the baud list as it is.
void CDeviceSelectDlg::OnPortChanged(wxCommandEvent& /*event*/) {
  const int baud = model_.PortChanged(lists_[0]->GetSelection(), lists_[1]->GetSelection());
  if (baud >= 0 && baud < static_cast<int>(lists_[1]->GetCount())) lists_[1]->SetSelection(baud);
}

// ChangeValue, unlike SetValue, sends no text-changed event.
void CDeviceSelectDlg::OnFoundChanged(wxCommandEvent& /*event*/) {
  foundBaud_->ChangeValue(wxString::FromUTF8(model_.FoundBaudText(found_->GetSelection())));
}

// On the search page, OK accepts the chosen found device only if the model agrees; otherwise the
// dialog stays open. On the settings page, the model either closes at once or moves to the search
// page.
void CDeviceSelectDlg::OnOk(wxCommandEvent& /*event*/) {
  if (model_.CurrentPage() == Page::kSearch) {
    if (model_.SearchOk(table_, found_->GetSelection())) {
      refreshTimer_.Stop();
      EndModal(wxID_OK);
    }
    return;
  }
  const Outcome outcome = model_.SettingsOk(ShownChoices(), table_, *this);
  if (outcome == Outcome::kClose) {
    EndModal(wxID_OK);
    return;
  }
  // The found list, its baud, the gauge and the label are reset before the search page appears.
  // foundShown_ is set to 0 so that the first refresh with results repopulates the list.
  found_->Clear();
  found_->Disable();
  foundShown_ = 0;
  foundBaud_->ChangeValue(wxString());
  progress_->SetValue(0);
  progressText_->SetLabel(_("Progress:"));
  ShowPage(Page::kSearch);
  // OK stays disabled until ShowSearchState finds the model's found list enabled.
  ok_->Disable();
  // Only a started search arms the refresh timer; any other outcome shows the search page without
  // refreshing.
  if (outcome == Outcome::kSearchStarted)
    refreshTimer_.StartOnce(discovery::DeviceSelectModel::kRefreshMs);
}

// The found list is rebuilt only when the label count differs from foundShown_, so the user's pick
// survives refreshes that add nothing. For example, going from 0 to 2 labels rebuilds the list and
// selects entry 0 with its baud, while 2 to 2 keeps the current choice.
void CDeviceSelectDlg::ShowSearchState() {
  progress_->SetValue(model_.ProgressPosition());
  progressText_->SetLabel(wxString::FromUTF8(model_.ProgressText()));
  const auto& labels = model_.FoundLabels();
  if (labels.size() != foundShown_) {
    found_->Set(ToArray(labels));
    foundShown_ = labels.size();
    if (!labels.empty()) {
      found_->SetSelection(0);
      foundBaud_->ChangeValue(wxString::FromUTF8(model_.FoundBaudText(0)));
    }
  }
  found_->Enable(model_.FoundListEnabled());
  ok_->Enable(model_.FoundListEnabled());
}

// The timer is one-shot and is rearmed only while RefreshSearch returns true, so the ticks stop as
// soon as it returns false.
void CDeviceSelectDlg::OnRefreshTimer(wxTimerEvent& /*event*/) {
  const bool again = model_.RefreshSearch(table_);
  ShowSearchState();
  if (again) refreshTimer_.StartOnce(discovery::DeviceSelectModel::kRefreshMs);
}

// IScanOwner: StartOnce's result, false when the timer could not start, is reported back to the
// scan engine.
bool CDeviceSelectDlg::SchedulePoll(int delayMs) {
  return pollTimer_.StartOnce(delayMs);
}

void CDeviceSelectDlg::CancelPoll() {
  pollTimer_.Stop();
}

// Runs the table's Poll on the GUI thread, where timer events arrive.
void CDeviceSelectDlg::OnPollTimer(wxTimerEvent& /*event*/) {
  table_.Poll();
}

// Ignored unless the search page is showing. The refresh stops before the model leaves the search,
// so no tick redraws a page that is gone; the ports are then re-tested for the settings page.
void CDeviceSelectDlg::OnBack(wxCommandEvent& /*event*/) {
  if (model_.CurrentPage() != Page::kSearch) return;
  refreshTimer_.Stop();
  model_.Back(table_);
  FillSettingsPage();
}

// Stops the refresh and lets the model cancel any scan in the table before the modal loop ends
// with wxID_CANCEL.
void CDeviceSelectDlg::OnCancel(wxCommandEvent& /*event*/) {
  refreshTimer_.Stop();
  model_.Cancel(table_);
  EndModal(wxID_CANCEL);
}

// Follows the same path as Cancel. EndModal is called only while the dialog is modal, since a
// close can also arrive outside ShowModal.
void CDeviceSelectDlg::OnClose(wxCloseEvent& /*event*/) {
  refreshTimer_.Stop();
  model_.Cancel(table_);
  if (IsModal()) EndModal(wxID_CANCEL);
}

// The caller's unique_ptr owns the dialog and deletes it.
std::unique_ptr<devlink::ISettingsSelector> MakeDeviceSelector(wxWindow* parent) {
  return std::make_unique<CDeviceSelectDlg>(parent);
}

}  // namespace shell
