/*
 * Runs the flasher's only window. It probes the device on the chosen port, pairs a product with a
 * firmware file, and shows guidance that decides whether FLASH is allowed. It then drives a
 * FlashJob on a worker thread. The probe and the flash each run on a std::thread that sets atomic
 * flags; wx timers poll those flags, join the thread and update the controls. Start-up waits until
 * the window is shown and then loads the settings and probes. Closing stops and joins both
 * threads, saves changed settings and removes unpacked parts.
 */
#include "flasher/gui/burnwell_dlg.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "flasher/device_exchanges.h"
#include "flasher/gui/about_box.h"
#include "flasher/gui/control_ids.h"
#include "flasher/gui/my_open_dlg.h"
#include "flasher/gui/port_choice.h"
#include "flasher/gui/unpacked_parts.h"
#include "flasher/gui/window_texts.h"
#include "flasher/messages.h"
#include "flasher/products.h"
#include "flasher/transfer_rate.h"
#include "flasher/upgrade_record.h"
#include "platform/clock.h"

namespace flasher::gui {
namespace {

// Polling period for the probe thread's done flag.
constexpr int kProbeTimerId = 501;
constexpr int kProbePollMs = 20;
// Stored by the worker after FlashJob::Run returns; the upgrade timer waits for this exact value.
constexpr int kWorkerExitCode = 100;
constexpr int kDefaultBaud = 115200;
// ChooseFirmware refuses a path of this many bytes or more.
constexpr size_t kMaxFirmwarePath = 256;
// Number of CRLF pairs placed before the probe message.
constexpr int kProbeBlankLines = 13;

// A function-local static, created on first use; when set, ShowMessageBox passes its text there
// instead of opening a box.
CBurnwellDlg::MessageHook& Hook() {
  static CBurnwellDlg::MessageHook hook;
  return hook;
}

wxString Utf8(const std::string& text) {
  return wxString::FromUTF8(text);
}

}  // namespace

void CBurnwellDlg::SetMessageHook(MessageHook hook) {
  Hook() = std::move(hook);
}

// Builds the controls before the handlers are bound. CallAfter defers settings loading and the
// probe until the event loop runs. Escape maps to Exit, so it goes through OnClose just like the
// button.
CBurnwellDlg::CBurnwellDlg(wxWindow* parent, bool chinese, const BurnwellPaths& paths)
    : wxDialog(parent, wxID_ANY, Utf8(WindowTitle()), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX | wxRESIZE_BORDER),
      chinese_(chinese),
      paths_(paths),
      probeTimer_(this, kProbeTimerId),
      upgradeTimer_(this, kUpgradeTimerId) {
  SetIcon(wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_FRAME_ICON));
  CreateControls();
  application_->SetValue(true);
  bulkToSerial_->Hide();  // the guidance shows it where it applies
  FillPortList();
  FillProductList();
  ApplyCaptions();
  SetFlashCaption(false);
  Layout();
  GetSizer()->SetSizeHints(this);

  Bind(wxEVT_CHOICE, &CBurnwellDlg::OnPortSelected, this, kIdPortList);
  Bind(wxEVT_CHOICE, &CBurnwellDlg::OnProductSelected, this, kIdProductList);
  Bind(wxEVT_BUTTON, &CBurnwellDlg::OnBrowse, this, kIdBrowse);
  Bind(wxEVT_BUTTON, &CBurnwellDlg::OnFlash, this, kIdFlash);
  Bind(wxEVT_BUTTON, &CBurnwellDlg::OnExit, this, kIdExit);
  Bind(wxEVT_BUTTON, &CBurnwellDlg::OnAbout, this, kIdAbout);
  Bind(wxEVT_RADIOBUTTON, &CBurnwellDlg::OnOptionChanged, this, kIdApplication);
  Bind(wxEVT_RADIOBUTTON, &CBurnwellDlg::OnOptionChanged, this, kIdKernel);
  Bind(wxEVT_CHECKBOX, &CBurnwellDlg::OnOptionChanged, this, kIdBulkToSerial);
  Bind(wxEVT_TIMER, &CBurnwellDlg::OnUpgradeTimer, this, kUpgradeTimerId);
  Bind(wxEVT_TIMER, &CBurnwellDlg::OnProbeTimer, this, kProbeTimerId);
  Bind(wxEVT_CLOSE_WINDOW, &CBurnwellDlg::OnClose, this);
  SetEscapeId(kIdExit);

  // The settings are loaded and the device probed once the window is on the screen.
  CallAfter(&CBurnwellDlg::OnStartup);
}

// Stops both timers first so no handler runs against a window being destroyed. It then asks a
// running job to stop and joins both threads before the members they use are gone.
CBurnwellDlg::~CBurnwellDlg() {
  upgradeTimer_.Stop();
  probeTimer_.Stop();
  if (job_) job_->Stop();
  if (worker_.joinable()) worker_.join();
  if (probeThread_.joinable()) probeThread_.join();
}

void CBurnwellDlg::CreateControls() {
  const int gap = FromDIP(6);
  auto label = [&](int id) { return new wxStaticText(this, id, wxEmptyString); };

  portLabel_ = label(kIdPortLabel);
  portList_ = new wxChoice(this, kIdPortList, wxDefaultPosition, FromDIP(wxSize(110, -1)));
  productLabel_ = label(kIdProductLabel);
  productList_ = new wxChoice(this, kIdProductList, wxDefaultPosition, FromDIP(wxSize(260, -1)));
  bulkToSerial_ = new wxCheckBox(this, kIdBulkToSerial, wxEmptyString);

  auto* choices = new wxBoxSizer(wxHORIZONTAL);
  choices->Add(portLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  choices->Add(portList_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
  choices->Add(productLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  choices->Add(productList_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
  choices->Add(bulkToSerial_, 0, wxALIGN_CENTER_VERTICAL);

  deviceInfoLabel_ = label(kIdDeviceInfoLabel);
  deviceInfo_ = new wxTextCtrl(this, kIdDeviceInfo, wxEmptyString, wxDefaultPosition,
                               FromDIP(wxSize(-1, 64)), wxTE_MULTILINE | wxTE_READONLY);

  firmwareLabel_ = label(kIdFirmwareLabel);
  firmwarePath_ = new wxTextCtrl(this, kIdFirmwarePath, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, wxTE_READONLY);
  browse_ =
      new wxButton(this, kIdBrowse, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  auto* file = new wxBoxSizer(wxHORIZONTAL);
  file->Add(firmwareLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  file->Add(firmwarePath_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  file->Add(browse_, 0, wxALIGN_CENTER_VERTICAL);

  messages_ = new wxTextCtrl(this, kIdMessages, wxEmptyString, wxDefaultPosition,
                             FromDIP(wxSize(640, 260)), wxTE_MULTILINE | wxTE_READONLY);

  application_ = new wxRadioButton(this, kIdApplication, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
  kernel_ = new wxRadioButton(this, kIdKernel, wxEmptyString);
  progress_ = new wxGauge(this, kIdProgress, 100);
  // Wide enough for "115200 B/s, 9999 s left" without the layout moving while it changes.
  rate_ = new wxStaticText(this, kIdRate, wxEmptyString, wxDefaultPosition,
                           FromDIP(wxSize(170, -1)), wxST_NO_AUTORESIZE | wxALIGN_RIGHT);
  auto* options = new wxBoxSizer(wxHORIZONTAL);
  options->Add(application_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
  options->Add(kernel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
  options->Add(progress_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  options->Add(rate_, 0, wxALIGN_CENTER_VERTICAL);

  about_ = new wxButton(this, kIdAbout, wxEmptyString);
  flash_ = new wxButton(this, kIdFlash, wxEmptyString);
  // As the default button, FLASH also answers Enter, which while running means STOP.
  flash_->SetDefault();
  exit_ = new wxButton(this, kIdExit, wxEmptyString);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(about_, 0);
  buttons->AddStretchSpacer();
  buttons->Add(flash_, 0, wxRIGHT, gap);
  buttons->Add(exit_, 0);

  auto* top = new wxBoxSizer(wxVERTICAL);
  const int border = FromDIP(10);
  top->Add(choices, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
  top->Add(deviceInfoLabel_, 0, wxLEFT | wxRIGHT | wxTOP, border);
  top->AddSpacer(border / 2);
  top->Add(deviceInfo_, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
  top->Add(file, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
  top->Add(messages_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
  top->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
  top->Add(buttons, 0, wxEXPAND | wxALL, border);
  SetSizer(top);
}

// Only these controls take a fixed caption, and a null caption leaves a label as it is; FLASH gets
// its caption from SetFlashCaption.
void CBurnwellDlg::ApplyCaptions() {
  for (wxWindow* w : std::initializer_list<wxWindow*>{portLabel_, productLabel_, bulkToSerial_,
                                                      deviceInfoLabel_, firmwareLabel_, browse_,
                                                      application_, kernel_, exit_, about_}) {
    if (const char* caption = ControlCaption(w->GetId(), chinese_)) w->SetLabel(Utf8(caption));
  }
}

// portEntries_ keeps the list's order, so a selection index maps straight back to its entry.
void CBurnwellDlg::FillPortList() {
  portEntries_ = PortListEntries();
  for (const auto& entry : portEntries_) portList_->Append(Utf8(entry));
}

void CBurnwellDlg::FillProductList() {
  productEntries_ = ProductListEntries();
  for (const auto& entry : productEntries_) productList_->Append(Utf8(entry));
}

// ---- start-up, port and product --------------------------------------------------------------

void CBurnwellDlg::OnStartup() {
  // With loaded settings, the probe does the rest: FinishProbe loads the firmware because the
  // reason is Startup. Without them, the window is filled at once with the default baud and the
  // first product, and no probe runs.
  settings_ = UpgradeSettings{};
  if (LoadSettings(paths_.settingsFile, &settings_) == kSettingsLoaded) {
    SelectPort(settings_.port);
    StartProbe(settings_.port, AfterProbe::Startup);
    return;
  }
  // No (usable) settings: an empty record, no probe, and the first product.
  settings_ = UpgradeSettings{};
  settings_.baud = kDefaultBaud;
  SelectPort(settings_.port);
  SelectProductForEngine();
  ClearMessages();
  RunGuidance();
  ShowFirmwarePath();
  // startedUp_ is set either here or at the end of FinishProbe, depending on which start-up path
  // ran.
  startedUp_ = true;
}

void CBurnwellDlg::SelectPort(int port) {
  // A port missing from the list leaves no entry selected.
  const int entry = EntryForPort(portEntries_, port);
  portList_->SetSelection(entry >= 0 ? entry : wxNOT_FOUND);
}

void CBurnwellDlg::OnPortSelected(wxCommandEvent&) {
  const int entry = portList_->GetSelection();
  if (entry == wxNOT_FOUND) return;
  // Choosing a port always asks for a new probe; StartProbe ignores the request while one is under
  // way.
  settings_.port = PortFromEntry(portEntries_[static_cast<size_t>(entry)]);
  settingsChanged_ = true;
  StartProbe(settings_.port, AfterProbe::PortChange);
}

void CBurnwellDlg::OnProductSelected(wxCommandEvent&) {
  const int entry = productList_->GetSelection();
  if (entry == wxNOT_FOUND) return;
  std::string engine;
  // Only a product text that yields an engine name changes the engine and marks it as chosen by
  // the user; guidance runs again either way.
  if (EngineNameFromText(productEntries_[static_cast<size_t>(entry)], &engine)) {
    settings_.hardwareName = engine;
    settingsChanged_ = true;
    bootEngineKnown_ = true;  // the user chose it
  }
  ClearMessages();
  RunGuidance();
  ShowFirmwarePath();
}

// The product entry of the selected engine; without one, the first product and its engine.
void CBurnwellDlg::SelectProductForEngine() {
  // A missing entry or an empty engine name falls back to entry 0 and its engine; productEntries_
  // must not be empty here.
  int entry = ProductEntryForEngine(settings_.hardwareName, productEntries_);
  if (entry < 0 || settings_.hardwareName.empty()) {
    entry = 0;
    std::string engine;
    if (EngineNameFromText(productEntries_[0], &engine)) settings_.hardwareName = engine;
  }
  productList_->SetSelection(entry);
}

// ---- probing -----------------------------------------------------------------------------------

void CBurnwellDlg::StartProbe(int port, AfterProbe after) {
  // One probe at a time: a second start would assign over a joinable std::thread, and
  // std::terminate would end the program.
  if (probing_) return;
  std::string blank;
  for (int i = 0; i < kProbeBlankLines; ++i) blank += "\r\n";
  AppendMessage(blank + MessageText(Msg::ProbeDevice, chinese_));
  identified_ = false;
  usbBridge_ = false;
  ShowProbingControls(false);
  SetControlsEnabled(false);
  // The controls stay disabled and FLASH off until FinishProbe enables them again.
  flash_->Disable();

  probing_ = true;
  afterProbe_ = after;
  probeDone_ = false;
  // The engine is copied, so the thread never reads settings_ while the UI thread may change it.
  const std::string engine = settings_.hardwareName;
  try {
    probeThread_ = std::thread([this, port, engine] {
      probeOutcome_ = ProbeDevice(port, engine);
      // The release store orders the write of probeOutcome_ before the flag; OnProbeTimer's
      // acquire load pairs with it.
      probeDone_.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    probeOutcome_ = ProbeOutcome{};
    probeDone_ = true;
  }
  probeTimer_.Start(kProbePollMs);
}

void CBurnwellDlg::OnProbeTimer(wxTimerEvent&) {
  if (!probeDone_.load(std::memory_order_acquire)) return;
  probeTimer_.Stop();
  if (probeThread_.joinable()) probeThread_.join();
  FinishProbe();
}

void CBurnwellDlg::FinishProbe() {
  // Only a positive baud and a non-empty engine overwrite the settings. bootEngineKnown_ is reset
  // here; only an upgrade record or a later user choice sets it again.
  const ProbeOutcome outcome = probeOutcome_;
  probing_ = false;
  if (outcome.baud > 0) settings_.baud = outcome.baud;
  usbBridge_ = outcome.usbBridge;
  olderHardware_ = outcome.olderHardware;
  if (!outcome.engine.empty()) settings_.hardwareName = outcome.engine;
  identified_ = outcome.identified;
  bootLoader_ = outcome.bootLoader;
  bootEngineKnown_ = false;
  // A device waiting in its boot loader cannot name itself, so the engine, product and firmware
  // come from the upgrade record kept for this port.
  if (bootLoader_) {
    deviceInfo_->ChangeValue(Utf8(PanelText(MessageText(Msg::BootLoaderWaiting, chinese_))));
    TakeUpgradeRecord();
  } else if (identified_) {
    deviceInfo_->ChangeValue(Utf8(PanelText(outcome.info)));
    // Keep a product of the same engine; otherwise show the product of the device's engine.
    std::string selected;
    const int entry = productList_->GetSelection();
    if (entry == wxNOT_FOUND ||
        !EngineNameFromText(productEntries_[static_cast<size_t>(entry)], &selected) ||
        selected != settings_.hardwareName) {
      const int match = ProductEntryForEngine(settings_.hardwareName, productEntries_);
      if (match >= 0) productList_->SetSelection(match);
    }
  } else {
    deviceInfo_->ChangeValue(wxEmptyString);
    SelectProductForEngine();
  }
  ShowProbingControls(true);
  SetControlsEnabled(true);

  // The file is reloaded at start-up and for a boot-loader device, because TakeUpgradeRecord may
  // have replaced it. An unidentified device falls back to the default baud.
  if (afterProbe_ == AfterProbe::Startup || bootLoader_) {
    LoadFirmware(settings_.firmwareFile);
    if (!identified_) settings_.baud = kDefaultBaud;
  }
  ClearMessages();
  RunGuidance();
  if (!outcome.portHolder.empty())
    AppendMessage("\r\n" + std::string(MessageText(Msg::PortHeld, chinese_)) + outcome.portHolder);
  ShowFirmwarePath();
  startedUp_ = true;
}

// The record's product is matched as a prefix of each entry, and the last match wins; with no
// product or no match, the engine's entry is used. The firmware path is taken only while that file
// exists.
void CBurnwellDlg::TakeUpgradeRecord() {
  UpgradeRecord record;
  if (!LoadUpgradeRecord(UpgradeRecordPath(paths_.settingsFile, settings_.port), &record)) {
    SelectProductForEngine();
    return;
  }
  bootEngineKnown_ = true;
  settings_.hardwareName = record.engine;
  int entry = -1;
  for (size_t i = 0; i < productEntries_.size() && !record.product.empty(); ++i) {
    if (productEntries_[i].rfind(record.product, 0) == 0) entry = static_cast<int>(i);
  }
  if (entry < 0) entry = ProductEntryForEngine(record.engine, productEntries_);
  if (entry >= 0) productList_->SetSelection(entry);
  std::error_code ec;
  if (!record.firmwarePath.empty() && std::filesystem::exists(record.firmwarePath, ec))
    settings_.firmwareFile = record.firmwarePath;
}

// Only hiding happens here; RunGuidance decides when the options show again.
void CBurnwellDlg::ShowProbingControls(bool shown) {
  productLabel_->Show(shown);
  productList_->Show(shown);
  if (!shown) {
    bulkToSerial_->Hide();
    application_->Hide();
    kernel_->Hide();
  }
  Layout();
}

// ---- firmware file and guidance ----------------------------------------------------------------

void CBurnwellDlg::OnBrowse(wxCommandEvent&) {
  // The folder last browsed to, with the chosen file selected when it lies there.
  std::string start = settings_.firmwareFile;
  // When the last folder differs from the chosen file's folder, the dialog opens in that folder
  // with no file selected: a file in /a with last folder /b gives "/b/".
  if (!lastOpenFolder_.empty() &&
      std::filesystem::path(start).parent_path() != std::filesystem::path(lastOpenFolder_))
    start = (std::filesystem::path(lastOpenFolder_) / "").string();
  CMyOpenDlg dialog(this, start, PreviewDirFor(paths_.unpackDir));
  const int answer = dialog.ShowModal();
  // The folder is kept even when the dialog is cancelled.
  lastOpenFolder_ = dialog.Directory();
  if (answer != wxID_OK) return;
  ChooseFirmware(dialog.Path());
}

void CBurnwellDlg::ChooseFirmware(const std::string& path) {
  // A refused path leaves the current file and messages untouched.
  if (path.size() >= kMaxFirmwarePath) {
    ShowMessageBox(MessageText(Msg::PathTooLong, chinese_));
    return;
  }
  LoadFirmware(path);
  settingsChanged_ = true;
  ShowFirmwarePath();
  ClearMessages();
  RunGuidance();
}

void CBurnwellDlg::LoadFirmware(const std::string& path) {
  // The path is stored first, and an unreadable file clears it again. Any other non-kit result is
  // an unpacked part when the magic is present, and a plain image otherwise.
  settings_.firmwareFile = path;
  firmwareKind_ = FirmwareKind::None;
  trailer_.Clear();
  if (path.empty()) return;
  switch (ParseKit(path, &trailer_, paths_.unpackDir)) {
    case kKitUnreadable:
      trailer_.Clear();
      settings_.firmwareFile.clear();
      break;
    case kKitValid:
      firmwareKind_ = FirmwareKind::Kit;
      break;
    case kKitCrcMismatch:
      firmwareKind_ = FirmwareKind::DamagedKit;
      break;
    default:
      firmwareKind_ = trailer_.HasMagic() ? FirmwareKind::UnpackedPart : FirmwareKind::PlainImage;
      break;
  }
}

// The kit fit or the first-word check runs only for its own firmware kind. The guidance decides
// which options show and whether FLASH is allowed, and FLASH stays off during a probe.
void CBurnwellDlg::RunGuidance() {
  GuidanceInput in;
  in.chinese = chinese_;
  in.deviceIdentified = identified_;
  in.port = settings_.port;
  in.engine = settings_.hardwareName;
  in.firmware = firmwareKind_;
  in.bootLoader = bootLoader_;
  in.engineKnown = bootEngineKnown_;
  if (firmwareKind_ == FirmwareKind::Kit) in.kitFitsEngine = KitFitsEngine(in.engine, trailer_);
  if (firmwareKind_ == FirmwareKind::PlainImage)
    in.firstWordCheck = CheckFirstWord(settings_.firmwareFile, in.engine);
  const Guidance g = MakeGuidance(in);
  AppendMessage(g.text);
  bulkToSerial_->Show(g.showBulkToSerial);
  application_->Show(g.showApplicationKernel);
  kernel_->Show(g.showApplicationKernel);
  flashAllowed_ = g.flashEnabled;
  flash_->Enable(flashAllowed_ && !probing_);
  // A set-up that may be flashed is marked as changed, so OnClose saves it.
  if (g.flashEnabled) settingsChanged_ = true;
  Layout();
}

void CBurnwellDlg::ShowFirmwarePath() {
  firmwarePath_->ChangeValue(Utf8(settings_.firmwareFile));
  firmwarePath_->SetInsertionPointEnd();  // the file name, not the start of the folder
}

void CBurnwellDlg::OnOptionChanged(wxCommandEvent&) {
  settingsChanged_ = true;
}

void CBurnwellDlg::SetControlsEnabled(bool enabled) {
  for (wxWindow* w : std::initializer_list<wxWindow*>{portList_, productList_, bulkToSerial_,
                                                      browse_, application_, kernel_}) {
    w->Enable(enabled);
  }
}

// ---- the upgrade -------------------------------------------------------------------------------

void CBurnwellDlg::OnFlash(wxCommandEvent&) {
  // One button serves as both FLASH and STOP.
  if (running_) {
    StopUpgrade();
    return;
  }
  if (!flashAllowed_ || probing_) return;
  StartUpgrade();
}

void CBurnwellDlg::StartUpgrade() {
  FlashRequest request;
  request.port = settings_.port;
  request.baud = settings_.baud;
  // An option hidden by guidance counts as off, whatever its stored value.
  request.bulkToSerial = bulkToSerial_->IsShown() && bulkToSerial_->GetValue();
  request.engine = settings_.hardwareName;
  request.firmwarePath = settings_.firmwareFile;
  request.kernel = kernel_->IsShown() && kernel_->GetValue();
  request.deviceIdentified = identified_;
  request.logPath = paths_.logFile;
  request.unpackDir = paths_.unpackDir;
  request.recordPath = UpgradeRecordPath(paths_.settingsFile, settings_.port);
  request.verifySeconds = paths_.verifySeconds;
  if (const int entry = productList_->GetSelection(); entry != wxNOT_FOUND) {
    const std::string& text = productEntries_[static_cast<size_t>(entry)];
    // The product is the entry text up to its first space or parenthesis: "NAME (rev)" gives
    // "NAME".
    request.product = text.substr(0, text.find_first_of(" ("));
  }

  auto job = std::make_unique<FlashJob>();
  // The file is checked again here, so a change since it was chosen is caught before any thread
  // starts.
  const FirmwareCheck check = job->Prepare(request);
  if (check != FirmwareCheck::Ok && check != FirmwareCheck::Warning) {
    // The file changed since it was chosen: look at it again and say what is wrong now.
    LoadFirmware(settings_.firmwareFile);
    ShowFirmwarePath();
    ClearMessages();
    RunGuidance();
    return;
  }

  SetControlsEnabled(false);
  exit_->Disable();
  SetFlashCaption(true);
  progress_->SetValue(0);
  display_.Begin(identified_, chinese_, static_cast<int>(job->Parts().size()));
  job_ = std::move(job);
  workerExitCode_ = 0;
  stopping_ = false;
  verifyShown_ = false;
  lastVerified_ = false;
  rateMeter_ = TransferRate{};
  rateShownMs_ = 0;
  try {
    // The thread gets a raw pointer; job_ keeps ownership and is reset only after a join, or when
    // no thread started.
    FlashJob* running = job_.get();
    worker_ = std::thread([this, running] {
      running->Run();
      // The value is stored whatever Run returned; the timer takes it as the signal to join.
      workerExitCode_.store(kWorkerExitCode);
    });
  } catch (const std::system_error&) {
    job_.reset();
    SetFlashCaption(false);
    SetControlsEnabled(true);
    exit_->Enable();
    ShowMessageBox(MessageText(Msg::CreateThreadFailed, chinese_));
    return;
  }
  running_ = true;
  upgradeTimer_.Start(kUpgradeTimerMs);
}

// The worker ends by itself within moments of the abort flag: every wait in it checks the flag.
// The window goes on painting meanwhile, and the timer reports the result once it has ended.
void CBurnwellDlg::StopUpgrade() {
  // A second STOP is ignored; the button stays disabled until FinishUpgrade, and ticks leave it
  // alone while stopping_ is set.
  if (!job_ || stopping_) return;
  stopping_ = true;
  job_->Stop();
  flash_->Disable();
}

void CBurnwellDlg::OnUpgradeTimer(wxTimerEvent&) {
  if (!job_) return;
  if (workerExitCode_.load() == kWorkerExitCode) {
    FinishUpgrade();
    return;
  }
  const uint64_t now = platform::MonotonicMs();
  const ProgressTick tick =
      display_.Tick(job_->State(), job_->CurrentPart(), job_->BytesSent(), job_->DataLength());
  if (!tick.append.empty()) AppendMessage(tick.append);
  if (tick.progress >= 0 && tick.progress != progress_->GetValue())
    progress_->SetValue(tick.progress);
  // The display may switch STOP on or off (-1 means no change), but never switches it back on
  // after a stop was asked for.
  if (tick.stopButtonEnabled >= 0 && !stopping_) flash_->Enable(tick.stopButtonEnabled == 1);
  ShowRate(now);
  // verifyShown_ makes the flash result and the verifying notice appear only once; FinishUpgrade
  // then skips the result.
  if (job_->Verifying() && !verifyShown_) {
    verifyShown_ = true;
    // The flash has succeeded; now the device must come back.
    AppendMessage(
        MessageWithLog(ResultMessage(job_->LastResult(), job_->Port()), chinese_, job_->LogPath()));
    AppendMessage(MessageText(Msg::Verifying, chinese_));
    // The flash is written; the wait for the device may be cut short.
    if (!stopping_) flash_->Enable();
  }
}

// The meter is fed on every tick, but the label is rewritten at most once per kRateRefreshMs, and
// it is blank unless the state is sending.
void CBurnwellDlg::ShowRate(uint64_t nowMs) {
  rateMeter_.Update(job_->CurrentPart(), job_->BytesSent(), job_->DataLength(), nowMs);
  if (nowMs - rateShownMs_ < kRateRefreshMs) return;
  rateShownMs_ = nowMs;
  const std::string text = job_->State() == kStateSending
                               ? RateText(rateMeter_.BytesPerSecond(), rateMeter_.SecondsLeft())
                               : "";
  if (Utf8(text) != rate_->GetLabel()) rate_->SetLabel(Utf8(text));
}

void CBurnwellDlg::FinishUpgrade() {
  upgradeTimer_.Stop();
  rate_->SetLabel(wxEmptyString);
  // Joining first makes all of Run's writes, including Verification, visible before they are read.
  if (worker_.joinable()) worker_.join();
  lastResult_ = job_->LastResult();
  if (!verifyShown_)  // else shown when the check began
    AppendMessage(
        MessageWithLog(ResultMessage(lastResult_, job_->Port()), chinese_, job_->LogPath()));
  if (lastResult_ == kUpgradeOpenFailed) {
    const std::string holder = PortHolderOf(job_->Port());
    if (!holder.empty()) AppendMessage(MessageText(Msg::PortHeld, chinese_) + holder);
  }
  if (lastResult_ == kUpgradeOk) progress_->SetValue(100);
  if (lastResult_ == kUpgradeOk && job_->VerifyRequested()) {
    const VerifyOutcome& v = job_->Verification();
    lastVerified_ = v.verified;
    if (v.verified) {
      AppendMessage("\r\n" + std::string(MessageText(Msg::Verified, chinese_)) + v.info);
      deviceInfo_->ChangeValue(Utf8(PanelText(v.info)));
      identified_ = true;  // its application runs: a next FLASH asks it for upgrade mode
    } else {
      AppendMessage(
          MessageText(v.answered ? Msg::NotVerifiedEngine : Msg::NotVerifiedSilent, chinese_) +
          v.info);
    }
  }
  // The device left its boot loader when the upgrade went through.
  if (lastResult_ == kUpgradeOk && (!job_->VerifyRequested() || lastVerified_)) bootLoader_ = false;
  // The job is released only now that its thread has been joined.
  job_.reset();
  running_ = false;
  stopping_ = false;
  exit_->Enable();
  SetFlashCaption(false);
  SetControlsEnabled(true);
  // FLASH goes back to what guidance last allowed.
  flash_->Enable(flashAllowed_);
}

void CBurnwellDlg::SetFlashCaption(bool running) {
  flash_->SetLabel(Utf8(MessageText(running ? Msg::Stop : Msg::Flash, chinese_)));
}

// ---- messages, About, closing ------------------------------------------------------------------

void CBurnwellDlg::AppendMessage(const std::string& text) {
  messages_->AppendText(Utf8(PanelText(text)));
}

void CBurnwellDlg::ClearMessages() {
  messages_->Clear();
}

void CBurnwellDlg::ShowMessageBox(const std::string& text) {
  // A set hook takes the text in place of the modal box.
  if (Hook()) {
    Hook()(text);
    return;
  }
  wxMessageBox(Utf8(PanelText(text)), Utf8(WindowTitle()), wxOK | wxICON_WARNING, this);
}

void CBurnwellDlg::OnAbout(wxCommandEvent&) {
  ShowAboutBox(this, chinese_);
}

void CBurnwellDlg::OnExit(wxCommandEvent&) {
  Close();
}

void CBurnwellDlg::OnClose(wxCloseEvent& event) {
  if (closed_) return;  // already saved and going away (Exit pressed twice)
  // An upgrade cannot be left half done by closing the window: STOP first.
  if (running_ && event.CanVeto()) {
    event.Veto();
    wxBell();
    return;
  }
  // The same order as the destructor: timers off, the worker stopped and joined, then the probe
  // thread joined, all before the settings are saved. When the close cannot be vetoed, a running
  // job is stopped here.
  upgradeTimer_.Stop();
  if (job_) job_->Stop();
  if (worker_.joinable()) worker_.join();
  probeTimer_.Stop();
  if (probeThread_.joinable()) probeThread_.join();

  if (settingsChanged_) {
    const int saved = SaveSettings(paths_.settingsFile, settings_);
    // SaveSettings reports success as kSettingsLoaded; any other code goes to standard error.
    if (saved != kSettingsLoaded)
      std::fprintf(stderr, "Burnwell: the settings could not be saved to %s (%d)\n",
                   paths_.settingsFile.c_str(), saved);
  }
  RemoveUnpackedParts();
  closed_ = true;
  Destroy();
  wxWakeUpIdle();  // the deferred deletion, and with it the program's end, happens when idle
}

// Uses the trailer from AllPartsTrailer rather than trailer_, so what is removed does not depend
// on the file loaded now.
void CBurnwellDlg::RemoveUnpackedParts() {
  RemoveUnpackedFiles(paths_.unpackDir, AllPartsTrailer());
}

}  // namespace flasher::gui
