/*
 * The main window: a command toolbar over the configuration view, and a status bar with message,
 * clock and read-progress panes. The frame owns the config session and creates the view on it. It
 * fills in default hooks for choosing a device and for remembering a connection wherever the
 * caller left them empty. Both toolbar clicks and update-UI events go through CommandEnabled, so a
 * disabled command never runs. Flashing disconnects, runs the external flasher with input blocked
 * until it exits, then reconnects if the device was connected before.
 */
#include "shell/main_frame.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/datetime.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "forms/config_session.h"
#include "forms/message_box.h"
#include "link/discovery/port_memory.h"
#include "link/discovery/sys_conf.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "shell/about_dialog.h"
#include "shell/app_info.h"
#include "shell/device_select_dlg.h"
#include "shell/language.h"
#include "shell/language_dialog.h"
#include "shell/prog_status_bar.h"

namespace shell {
namespace {

// One toolbar entry. The label and prompt are English keys, looked up in the catalogue when the
// toolbar is built.
struct ToolDescription {
  int id;
  const char* label;
  const char* prompt;
  wxArtID art;
};

// The toolbar in its order; 0 is a separator.
const ToolDescription kTools[] = {
    {kCmdConnect, wxTRANSLATE("Connect"), wxTRANSLATE("Handshaking device and confirm connection."),
     wxART_GO_FORWARD},
    {kCmdDisconnect, wxTRANSLATE("Disconnect"), wxTRANSLATE("Disconnect to device."), wxART_CLOSE},
    {0, nullptr, nullptr, {}},
    {kCmdSaveToDevice, wxTRANSLATE("Save"), wxTRANSLATE("Save the config to device."),
     wxART_FILE_SAVE},
    {0, nullptr, nullptr, {}},
    {kCmdFlashFirmware, wxTRANSLATE("Flash"), wxTRANSLATE("Flash firmware to device."),
     wxART_EXECUTABLE_FILE},
    {kCmdLanguage, wxTRANSLATE("Language"), wxTRANSLATE("Select the language."),
     wxART_HELP_SETTINGS},
    {0, nullptr, nullptr, {}},
    {kCmdAbout, wxTRANSLATE("About"), wxTRANSLATE("Version message."), wxART_INFORMATION},
    {kCmdExit, wxTRANSLATE("Exit"), wxTRANSLATE("Exit to windows."), wxART_QUIT},
};

// The toolbar is at least 32 pixels tall and uses 24-pixel icons.
constexpr int kToolHeight = 32;
constexpr int kIconSize = 24;

// The default rememberConnection hook. It records the settings in the port memory and writes the
// link kind, line settings and current language into the settings file. A failed write is only a
// warning; the connection itself stands.
void RememberConnection(int linkKind, const devlink::SerialSettings& settings) {
  // The next search of this port tries these settings first; losing that is only slower.
  discovery::PortMemory().Remember(settings);
  // Only baud, data bits, parity and stop bits are copied into the line that is written.
  devlink::LineInForce line;
  line.baud = settings.baud;
  line.dataBits = settings.dataBits;
  line.parity = settings.parity;
  line.stopBits = settings.stopBits;
  std::string error;
  if (!discovery::WriteSysConf(discovery::ConnectionLine(linkKind, line, CurrentLanguage()),
                               &error))
    forms::ShowMessage(wxString::Format(_("The connection settings could not be saved: %s"),
                                        wxString::FromUTF8(error)),
                       _("Error"), wxOK | wxICON_WARNING);
}

}  // namespace

CMainFrame::CMainFrame(std::unique_ptr<forms::IConfigSession> session, forms::ViewHooks hooks)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(kAppTitle), wxDefaultPosition,
              wxSize(800, 600)),
      session_(std::move(session)),
      clock_(this) {
  SetIcons(wxArtProvider::GetIconBundle(wxART_EXECUTABLE_FILE, wxART_FRAME_ICON));
  CreateToolbar();
  statusBar_ = new CProgStatusBar(this);
  SetStatusBar(statusBar_);
  SetStatusBarPane(0);
  // Only hooks the caller left empty get these defaults.
  if (!hooks.makeSelector)
    hooks.makeSelector = [](wxWindow* parent) { return MakeDeviceSelector(parent); };
  if (!hooks.rememberConnection) hooks.rememberConnection = &RememberConnection;
  // The view receives the raw session pointer while session_ keeps ownership, which is why the
  // destructor destroys the view first.
  view_ = new forms::CConfigFormView(this, session_.get(), std::move(hooks));
  view_->SetToolbar(GetToolBar());
  view_->SetStatusBar(statusBar_);
  view_->OnInitialUpdate();
  statusBar_->SetPaneText(forms::kPaneMessage, _("Ready"));
  FitWidestPage();
  Centre();

  Bind(wxEVT_TOOL, &CMainFrame::OnCommand, this);
  // Update-UI handling is bound only for ids from kCmdConnect to kCmdAbout.
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, kCmdConnect, kCmdAbout);
  Bind(wxEVT_TIMER, &CMainFrame::OnClock, this, clock_.GetId());
  Bind(forms::EVT_READ_PROGRESS, &CMainFrame::OnReadProgress, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  started_ = true;
  // The clock pane is filled at once, instead of waiting kClockMs for the first tick.
  ShowClock();
  clock_.Start(kClockMs);
  // One recursive update-UI pass sets the toolbar's enabled states before the window is first
  // used.
  UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

CMainFrame::~CMainFrame() {
  // The clock stops first, so no tick writes to a status bar that is being destroyed.
  clock_.Stop();
  // The pages go before the session they point to.
  if (view_) view_->Destroy();
  view_ = nullptr;
}

// Each dimension is capped at the display's work area less the frame's borders and title. For
// example, on a 1280×1024 work area with 16×39 of decoration, a 1200×900 need stays 1200×900,
// while a 1400 width is cut to 1264. A window on no display is measured against display 0.
void CMainFrame::FitWidestPage() {
  // As large as the widest page needs, as far as the screen allows.
  wxSize client = view_->ClientSizeForPages();
  const int display = wxDisplay::GetFromWindow(this);
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea();
  const wxSize decoration = GetSize() - GetClientSize();
  client.DecTo(area.GetSize() - decoration);
  SetClientSize(client);
}

void CMainFrame::CreateToolbar() {
  wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT | wxTB_FLAT);
  toolbar->SetToolBitmapSize(wxSize(kIconSize, kIconSize));
  // Entries with id 0 become separators, so the grouping follows kTools.
  for (const ToolDescription& tool : kTools) {
    if (tool.id == 0) {
      toolbar->AddSeparator();
      continue;
    }
    // The texts are looked up here, at build time, so the toolbar shows the language installed
    // when the frame is created.
    const wxString label = wxGetTranslation(tool.label);
    const wxSize size(kIconSize, kIconSize);
    wxBitmapBundle bitmap = wxArtProvider::GetBitmapBundle(tool.art, wxART_TOOLBAR, size);
    // wx built without its help viewer (as for Windows) has no help-settings picture; the help
    // picture is better than the black square an empty bitmap leaves.
    if (!bitmap.IsOk()) bitmap = wxArtProvider::GetBitmapBundle(wxART_HELP, wxART_TOOLBAR, size);
    // The label doubles as the tooltip. The prompt is the long help, which appears in status pane
    // 0 as set by SetStatusBarPane.
    toolbar->AddTool(tool.id, label, bitmap, label, wxITEM_NORMAL);
    toolbar->SetToolLongHelp(tool.id, wxGetTranslation(tool.prompt));
  }
  toolbar->SetMinSize(wxSize(-1, kToolHeight));
  // Realize must follow the last AddTool for the tools to appear.
  toolbar->Realize();
}

// Connect follows the view's CanConnect. Disconnect and Save need a connection with no write in
// progress. Every other id is enabled, and a null view disables the first three.
bool CMainFrame::CommandEnabled(int commandId) const {
  switch (commandId) {
    case kCmdConnect:
      return view_ && view_->CanConnect();
    case kCmdDisconnect:
    case kCmdSaveToDevice:
      return view_ && view_->Connected() && !view_->Writing();
    default:
      return true;
  }
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
  event.Enable(CommandEnabled(event.GetId()));
}

// The check is repeated here because a click can arrive before the next update-UI pass has
// disabled the tool.
void CMainFrame::OnCommand(wxCommandEvent& event) {
  if (!CommandEnabled(event.GetId())) return;
  switch (event.GetId()) {
    case kCmdConnect:
      OnConnect();
      break;
    case kCmdDisconnect:
      OnDisconnect();
      break;
    case kCmdSaveToDevice:
      OnSaveToDevice();
      break;
    case kCmdFlashFirmware:
      OnFlashFirmware();
      break;
    case kCmdLanguage:
      OnLanguage();
      break;
    case kCmdAbout:
      OnAbout();
      break;
    case kCmdExit:
      // Close goes through OnClose, which stops the clock and the session's worker.
      Close();
      break;
    default:
      // Ids this frame does not handle are passed on to other handlers.
      event.Skip();
  }
}

void CMainFrame::OnConnect() {
  view_->ConnectCommand();
}
void CMainFrame::OnDisconnect() {
  view_->DisconnectCommand();
}
void CMainFrame::OnSaveToDevice() {
  view_->SaveCommand();
}

// A non-empty flasherPath_ wins; otherwise the flasher program beside this executable is used.
std::string CMainFrame::FlasherPath() const {
  if (!flasherPath_.empty()) return flasherPath_;
  return platform::ProgramBesideThis(kFlasherName);
}

// If the flasher fails to start, its error code is shown and the device stays disconnected even if
// it was connected before.
void CMainFrame::OnFlashFirmware() {
  const bool wasConnected = view_->Connected();
  if (wasConnected) view_->DisconnectCommand();
  platform::ChildProcess flasher;
  int errorCode = 0;
  if (!flasher.Start(FlasherPath(), {}, &errorCode)) {
    forms::ShowMessage(wxString::Format("CreatePorcess errCode=%d", errorCode),
                       "Err Code:", wxOK | wxICON_ERROR, this);
    return;
  }
  {
    // The flasher has the device now: no input here, but the window keeps painting.
    wxWindowDisabler noInput;
    while (!flasher.Wait(kFlasherPollMs)) wxYield();
  }
  // Reconnects only if the device was connected when flashing began.
  if (wasConnected) view_->ConnectCommand();
}

void CMainFrame::OnLanguage() {
  // The choice made there takes effect at the next start.
  CSelectLanguageDlg dialog(this);
  dialog.ShowModal();
}

void CMainFrame::OnAbout() {
  CAboutDlg dialog(this);
  dialog.ShowModal();
}

void CMainFrame::ShowClock() {
  // 24-hour time with seconds, such as 14:05:09.
  statusBar_->SetPaneText(forms::kPaneClock, wxDateTime::Now().Format("%H:%M:%S"));
}

void CMainFrame::OnClock(wxTimerEvent& /*event*/) {
  ShowClock();
}

// The event's integer is the percentage shown in the status bar; 0 also resets the message pane to
// "Ready". Refresh repaints the frame so the change shows at once.
void CMainFrame::OnReadProgress(wxCommandEvent& event) {
  const int percent = event.GetInt();
  statusBar_->ShowProgress(percent);
  if (percent == 0) statusBar_->SetPaneText(forms::kPaneMessage, _("Ready"));
  Refresh();
}

// The clock and the session's worker stop before the frame goes; Skip lets the default handler
// destroy the window.
void CMainFrame::OnClose(wxCloseEvent& event) {
  clock_.Stop();
  if (session_) session_->StopWorker();
  event.Skip();
}

}  // namespace shell
