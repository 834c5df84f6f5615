#pragma once

#include <memory>

#include <wx/frame.h>
#include <wx/timer.h>

#include "forms/config_form_view.h"

class wxToolBar;

namespace forms {
class IConfigSession;
}

namespace shell {

class CProgStatusBar;

// Toolbar command ids, in the toolbar's order. They stay in wx's own range: on Windows a
// toolbar click arrives as a 16-bit command word that wx reads back as signed, so an id above
// 32767 (the old resource numbers 32771-32781 and 57664) finds no tool and the click is lost.
enum CommandId {
  kCmdConnect = wxID_HIGHEST + 1,
  kCmdDisconnect,
  kCmdSaveToDevice,
  kCmdFlashFirmware,
  kCmdLanguage,
  kCmdAbout,
  kCmdExit,
};

// The one top-level window: toolbar, status bar with its clock, and the configuration view.
class CMainFrame : public wxFrame {
 public:
  static constexpr int kClockMs = 1000;
  // How often the window repaints while it waits for the flasher.
  static constexpr int kFlasherPollMs = 115;

  // hooks may leave makeSelector unset: the Device Selection dialog is used.
  CMainFrame(std::unique_ptr<forms::IConfigSession> session, forms::ViewHooks hooks = {});
  ~CMainFrame() override;

  forms::CConfigFormView* View() const { return view_; }
  CProgStatusBar* ProgressStatusBar() const { return statusBar_; }
  forms::IConfigSession* Session() const { return session_.get(); }
  bool CommandEnabled(int commandId) const;

  void OnConnect();
  void OnDisconnect();
  void OnSaveToDevice();
  void OnFlashFirmware();
  void OnLanguage();
  void OnAbout();

  // Where the flasher is looked for; the program's own folder unless a test says otherwise.
  void SetFlasherPath(const std::string& path) { flasherPath_ = path; }
  std::string FlasherPath() const;

 private:
  void CreateToolbar();
  void FitWidestPage();
  void OnCommand(wxCommandEvent& event);
  void OnUpdateCommand(wxUpdateUIEvent& event);
  void OnClock(wxTimerEvent& event);
  void OnReadProgress(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void ShowClock();

  std::unique_ptr<forms::IConfigSession> session_;
  forms::CConfigFormView* view_ = nullptr;
  CProgStatusBar* statusBar_ = nullptr;
  wxTimer clock_;
  std::string flasherPath_;
  bool started_ = false;
};

}  // namespace shell
