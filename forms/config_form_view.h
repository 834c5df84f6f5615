#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <wx/timer.h>

#include "forms/child_form_view.h"
#include "link/serial_settings.h"
#include "link/settings_selector.h"
#include "params/read_sections.h"

class wxGauge;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

namespace forms {

class IConfigSession;

// Control ids of the view.
inline constexpr int kIdNavigationTree = 1010;
inline constexpr int kIdPageFrame = 1011;
inline constexpr int kIdReadProgress = 1008;
inline constexpr int kIdReadProgressText = 1001;

// Navigation indexes of the connected table. A page with a read of its own sits at the index
// of its read section.
enum NodeIndex {
  kNodeConfiguration = 0,
  kNodeProducts = 1,
  kNodeWorkingMode = params::kReadModePage,
  kNode2D = params::k2DPage,
  kNodeOcr = params::kOcrPage,
  kNodePrefix = params::kPrefixPage,
  kNodeImager = params::kImagePage,
  kNodeConsole = 18,
  kNodeCount = 19,
};

// What the view needs from the program around it.
struct ViewHooks {
  // The Device Selection dialog, or a stand-in.
  std::function<std::unique_ptr<devlink::ISettingsSelector>(wxWindow* parent)> makeSelector;
  // Called after a successful connection check and at a disconnect ("./sysConf.txt").
  std::function<void(int linkKind, const devlink::SerialSettings& inForce)> rememberConnection;
  // The tool pages ("Imager", "Scanner I/O"); placeholders when unset.
  COVChainFormView::PageFactory imagerPage;
  COVChainFormView::PageFactory consolePage;
};

// The main view: the navigation tree on the left, the pages on the right, and the commands
// that connect, read, save and disconnect.
class CConfigFormView : public COVChainFormView {
 public:
  static constexpr int kFullReadPollMs = 500;
  static constexpr int kSectionReadPollMs = 115;
  static constexpr int kWritePollMs = 100;

  CConfigFormView(wxWindow* parent, IConfigSession* session, ViewHooks hooks);
  ~CConfigFormView() override;

  // The one view of the process, for the pages that run its commands.
  static CConfigFormView* Instance() { return instance_; }

  void OnInitialUpdate() override;
  void Relayout() override;
  int OwnNodeCount() override { return 0; }

  // Commands.
  bool CanConnect() const { return !connected_ && !Reading(); }
  bool Connected() const { return connected_ != 0; }
  bool Reading() const { return readTimer_.IsRunning(); }
  bool Writing() const { return writeTimer_.IsRunning(); }
  // Returns true when the read of the configuration started.
  bool ConnectCommand();
  void DisconnectCommand();
  void SaveCommand();
  // Puts the backup at backupPath back on the device (session StartRestore), verified; the
  // outcome is shown as a save's.
  void RestoreCommand(const std::string& backupPath);

  // Waits for the session's worker without taking input, keeping the window painted.
  void WaitForWorker(bool showProgress);
  void BuildNavigationTable();
  const std::vector<NodeRecord>& Nodes() const { return nodes_; }
  wxTreeCtrl* Tree() const { return tree_; }
  wxWindow* PageFrame() const { return pageFrame_; }
  // The client size that shows the navigation tree beside the widest page, and the tallest
  // page, whole: no page needs to scroll in it.
  wxSize ClientSizeForPages() const;
  // The page currently shown, nullptr when none.
  COVChildFormView* ShownPage() const;
  bool SectionLoaded(int index) const { return sectionLoaded_.at(index) != 0; }
  static wxString ConnectionText(int linkKind);

 private:
  void StartFullRead();
  void OnReadTimer(wxTimerEvent& event);
  void OnWriteTimer(wxTimerEvent& event);
  // The messages of the save or restore that just ended; the pages show the values now held.
  void ShowWriteOutcome();
  void OnSelChanged(wxTreeEvent& event);
  void OnExpandCollapse(wxTreeEvent& event);
  void OnSize(wxSizeEvent& event);
  void ReadSection(int index);
  // The connection pane, with the sections whose read left settings unread.
  void ShowConnectionState();
  void EnterFirstNode();
  void RememberConnection();
  void ShowRecordPage(int index);
  wxWindow* MainWindow();

  static CConfigFormView* instance_;
  IConfigSession* session_;
  ViewHooks hooks_;
  wxTreeCtrl* tree_ = nullptr;
  wxWindow* pageFrame_ = nullptr;
  wxGauge* progress_ = nullptr;
  wxTextCtrl* progressText_ = nullptr;
  std::vector<NodeRecord> nodes_;
  int connected_ = 0;
  int allowSelect_ = 1;
  int lastExpandAction_ = 0;
  int minWidth_ = 0;
  int minHeight_ = 0;
  float treeShare_ = 0.25f;
  bool building_ = false;
  std::array<int, kNodeCount> sectionLoaded_{};
  wxTimer readTimer_;
  wxTimer writeTimer_;
};

}  // namespace forms
