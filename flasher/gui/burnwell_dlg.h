#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "flasher/device_probe.h"
#include "flasher/firmware_kit.h"
#include "flasher/flash_job.h"
#include "flasher/gui/guidance.h"
#include "flasher/gui/progress_display.h"
#include "flasher/transfer_rate.h"
#include "flasher/upgrade_settings.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxGauge;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace flasher::gui {

// Where the window keeps its files; the defaults are the program's own places, tests use others.
struct BurnwellPaths {
  std::string settingsFile = DefaultSettingsPath();
  std::string logFile = DefaultLogPath();
  std::string unpackDir = DefaultUnpackDir();
  // After flashing, how long to wait for the device's application to answer; 0: no check.
  int verifySeconds = 60;
};

// Burnwell's main window: finds the device on the chosen port, lets the user pick the product and
// the firmware file, guides with "@ " lines, and flashes every part on a worker thread while a
// 10 ms timer shows the progress. Closing it saves the settings and removes the unpacked parts.
class CBurnwellDlg : public wxDialog {
 public:
  CBurnwellDlg(wxWindow* parent, bool chinese, const BurnwellPaths& paths = BurnwellPaths());
  ~CBurnwellDlg() override;

  // What " >>> " does with the path the open dialog returns.
  void ChooseFirmware(const std::string& path);

  bool IsProbing() const { return probing_; }
  bool IsStartedUp() const { return startedUp_; }
  bool IsRunning() const { return running_; }
  int LastResult() const { return lastResult_; }
  const UpgradeSettings& Settings() const { return settings_; }
  bool DeviceIdentified() const { return identified_; }
  bool InBootLoader() const { return bootLoader_; }
  // After the last upgrade: whether the device came back as the engine flashed.
  bool LastVerified() const { return lastVerified_; }
  bool Chinese() const { return chinese_; }

  // Message boxes go here instead of a modal box when set (tests).
  using MessageHook = std::function<void(const std::string& text)>;
  static void SetMessageHook(MessageHook hook);

 private:
  enum class AfterProbe { Startup, PortChange };

  void CreateControls();
  void ApplyCaptions();
  void FillPortList();
  void FillProductList();

  void OnStartup();
  void OnPortSelected(wxCommandEvent& event);
  void OnProductSelected(wxCommandEvent& event);
  void OnBrowse(wxCommandEvent& event);
  void OnFlash(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnOptionChanged(wxCommandEvent& event);
  void OnUpgradeTimer(wxTimerEvent& event);
  void OnProbeTimer(wxTimerEvent& event);
  void OnClose(wxCloseEvent& event);

  void StartProbe(int port, AfterProbe after);
  void FinishProbe();
  void SelectProductForEngine();
  // A device found in its boot loader: takes engine, product and file from the port's record.
  void TakeUpgradeRecord();
  void SelectPort(int port);
  void LoadFirmware(const std::string& path);
  void RunGuidance();
  void ShowFirmwarePath();
  void SetControlsEnabled(bool enabled);
  void ShowProbingControls(bool shown);

  void StartUpgrade();
  void StopUpgrade();
  void FinishUpgrade();
  void SetFlashCaption(bool running);
  // Rate and time left of the part being sent, beside the progress bar.
  void ShowRate(uint64_t nowMs);

  void AppendMessage(const std::string& text);
  void ClearMessages();
  void ShowMessageBox(const std::string& text);
  void RemoveUnpackedParts();

  const bool chinese_;
  const BurnwellPaths paths_;

  wxStaticText* portLabel_ = nullptr;
  wxChoice* portList_ = nullptr;
  wxStaticText* productLabel_ = nullptr;
  wxChoice* productList_ = nullptr;
  wxCheckBox* bulkToSerial_ = nullptr;
  wxStaticText* deviceInfoLabel_ = nullptr;
  wxTextCtrl* deviceInfo_ = nullptr;
  wxStaticText* firmwareLabel_ = nullptr;
  wxTextCtrl* firmwarePath_ = nullptr;
  wxButton* browse_ = nullptr;
  wxTextCtrl* messages_ = nullptr;
  wxRadioButton* application_ = nullptr;
  wxRadioButton* kernel_ = nullptr;
  wxGauge* progress_ = nullptr;
  wxStaticText* rate_ = nullptr;
  wxButton* flash_ = nullptr;
  wxButton* exit_ = nullptr;
  wxButton* about_ = nullptr;

  std::vector<std::string> portEntries_;
  std::vector<std::string> productEntries_;

  UpgradeSettings settings_;
  bool settingsChanged_ = false;
  bool startedUp_ = false;
  bool closed_ = false;
  bool identified_ = false;
  bool usbBridge_ = false;
  bool olderHardware_ = false;
  bool flashAllowed_ = false;
  // The device waits in its boot loader; the engine to continue with is known from the port's
  // upgrade record or from a product the user chose since.
  bool bootLoader_ = false;
  bool bootEngineKnown_ = false;
  bool verifyShown_ = false;
  std::string lastOpenFolder_;  // where the open dialog was last left
  bool lastVerified_ = false;

  KitTrailer trailer_;  // the chosen file's kit trailer
  FirmwareKind firmwareKind_ = FirmwareKind::None;

  // Probing runs on a thread of its own so the window stays alive for the seconds it takes.
  wxTimer probeTimer_;
  std::thread probeThread_;
  std::atomic<bool> probeDone_{false};
  ProbeOutcome probeOutcome_;  // written by the probe thread before probeDone_
  bool probing_ = false;
  AfterProbe afterProbe_ = AfterProbe::Startup;

  // The upgrade worker.
  wxTimer upgradeTimer_;
  std::unique_ptr<FlashJob> job_;
  std::thread worker_;
  std::atomic<int> workerExitCode_{0};
  bool running_ = false;
  bool stopping_ = false;
  int lastResult_ = kUpgradeBadParameter;
  ProgressDisplay display_;
  static constexpr uint64_t kRateRefreshMs = 500;
  TransferRate rateMeter_;
  uint64_t rateShownMs_ = 0;
};

}  // namespace flasher::gui
