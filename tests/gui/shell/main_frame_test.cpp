// The main frame driven in-process against scanner-sim on COM3: connect through the Device
// Selection dialog, the read with its progress, the tree, the Products page, save, the
// default-load reconnect and the failures.
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include "forms/config_form_view.h"
#include "forms/message_box.h"
#include "forms/param_overall.h"
#include "params/catalogue.h"
#include "platform/files.h"
#include "shell/device_select_dlg.h"
#include "shell/language.h"
#include "shell/main_frame.h"
#include "shell/prog_status_bar.h"
#include "shell/velcon_session.h"
#include "support/gui/device_dialog.h"
#include "support/gui/gui_test.h"
#include "support/gui/main_frame_fixture.h"
#include "support/gui/message_recorder.h"
#include "support/sim_process.h"

namespace {

using Dlg = shell::CDeviceSelectDlg;
using forms::CParamOverall;

// The real session, counting the reads it is asked to start.
class CountingSession : public shell::CVelconSession {
 public:
  // 0 is the language value that the settings-file tests read as English.
  CountingSession() : CVelconSession(0) {}
  // Counts are indexed by scope + 1, so a scope of -1 lands in slot 0. The 21 slots cover scopes
  // -1 to 19. The read itself is still done by the base session.
  bool StartRead(int scope) override {
    ++reads[static_cast<size_t>(scope + 1)];
    return CVelconSession::StartRead(scope);
  }
  // Each product command is recorded in order and then passed on unchanged, so the tests can
  // compare the full list.
  bool SendProductCommand(forms::ProductCommand command) override {
    commands.push_back(command);
    return CVelconSession::SendProductCommand(command);
  }
  int ReadsOf(int scope) const { return reads[static_cast<size_t>(scope + 1)]; }
  // The array starts zeroed, so a scope that is never read reports 0.
  std::array<int, 21> reads{};
  std::vector<forms::ProductCommand> commands;
};

// A selector without a window: always the same settings.
class FixedSelector : public devlink::ISettingsSelector {
 public:
  explicit FixedSelector(devlink::SerialSettings settings) : settings_(settings) {}
  // No dialog is shown: every call copies in the settings given at construction and reports
  // success.
  bool SelectSettings(devlink::SerialSettings* settings) override {
    *settings = settings_;
    return true;
  }

 private:
  devlink::SerialSettings settings_;
};

class MainFrameTest : public guitest::MainFrameFixture {
 protected:
  // The frame takes ownership of the session through the unique_ptr. session_ is only a borrowed
  // pointer, valid while frame_ lives. The pump after Show lets the first layout and tree building
  // finish before a test looks at them.
  void MakeFrame(forms::ViewHooks hooks = {}) {
    session_ = new CountingSession;
    frame_ =
        new shell::CMainFrame(std::unique_ptr<forms::IConfigSession>(session_), std::move(hooks));
    frame_->SetSize(1000, 700);
    frame_->Show();
    guitest::PumpPending();
  }

  forms::CConfigFormView* View() { return frame_->View(); }

  // Titles follow the order of View()->Nodes(), which is also the order the node indexes in other
  // tests refer to.
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const auto& record : View()->Nodes()) titles.push_back(record.title.utf8_string());
    return titles;
  }

  // Returns the first node with that title, or -1 when none matches.
  int IndexOf(const std::string& title) {
    const auto titles = Titles();
    for (size_t i = 0; i < titles.size(); ++i)
      if (titles[i] == title) return static_cast<int>(i);
    return -1;
  }

  // Gives an empty string while no page is shown.
  std::string ShownTitle() {
    forms::COVChildFormView* page = View()->ShownPage();
    return page ? page->PageTitle().utf8_string() : std::string();
  }

  // Selecting the tree item fires the selection handler through the event queue, so events are
  // pumped before the caller checks the page.
  void Select(const std::string& title) {
    const int index = IndexOf(title);
    ASSERT_GE(index, 0) << title;
    View()->Tree()->SelectItem(View()->Nodes()[static_cast<size_t>(index)].item);
    guitest::PumpPending();
  }

  // Connect with the dialog scripted by `script`, and wait for the read to end.
  bool ConnectWith(std::function<void(wxDialog*)> script) {
    guitest::WhenModal(std::move(script));
    frame_->OnConnect();
    return guitest::PumpUntil([this] { return !View()->Reading(); }, 20000) && View()->Connected();
  }

  CountingSession* session_ = nullptr;
  // The tests use messages_ to read the message texts and captions shown, to set the answer given
  // to a question, and to set the file chosen for a save.
  guitest::MessageRecorder messages_;
};

// Windows hands a toolbar click to wx as a 16-bit command word that wx reads as signed: a tool
// whose id does not survive that finds no command, and the click does nothing there.
TEST(MainFrameToolbar, EveryToolIdSurvivesAWindowsCommandWord) {
  // Each tool id is sent through uint16_t and then int16_t and must come back unchanged, which
  // limits it to -32768..32767. With the > 0 check, that leaves 1..32767. For example, 40000 would
  // come back as -25536 and fail. Separators carry no command, so they are skipped, and seven real
  // tools must remain.
  auto* frame = new shell::CMainFrame(std::make_unique<shell::CVelconSession>(0));
  wxToolBar* toolbar = frame->GetToolBar();
  ASSERT_NE(toolbar, nullptr);
  int tools = 0;
  for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
    const int id = toolbar->GetToolByPos(static_cast<int>(i))->GetId();
    if (toolbar->GetToolByPos(static_cast<int>(i))->IsSeparator()) continue;
    ++tools;
    EXPECT_EQ(id, static_cast<int16_t>(static_cast<uint16_t>(id))) << "tool " << i;
    EXPECT_GT(id, 0) << "tool " << i;
  }
  EXPECT_EQ(tools, 7);
  frame->Destroy();
  guitest::PumpPending();
}

TEST_F(MainFrameTest, ConnectReadsWithProgressAndBuildsTheTree) {
  StartSim();
  MakeFrame();
  // Before any connection, the tree holds only the two nodes that need no device data.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Imager", "Scanner I/O"}));
  EXPECT_TRUE(frame_->CommandEnabled(shell::kCmdConnect));
  EXPECT_FALSE(frame_->CommandEnabled(shell::kCmdSaveToDevice));

  guitest::WhenModal(guitest::ChooseCom3);
  frame_->OnConnect();
  // The read runs on the worker; the window shows the progress group meanwhile.
  if (View()->Reading()) {
    EXPECT_TRUE(guitest::Find<wxGauge>(View(), forms::kIdReadProgress)->IsShown());
    EXPECT_FALSE(frame_->CommandEnabled(shell::kCmdConnect));
  }
  ASSERT_TRUE(guitest::PumpUntil([this] { return !View()->Reading(); }, 20000));
  // On failure, the first recorded message is shown, which is usually the reason the connect
  // failed.
  ASSERT_TRUE(View()->Connected())
      << (messages_.Messages().empty() ? std::string()
                                       : messages_.Messages()[0].text.utf8_string());
  EXPECT_EQ(Titles(),
            (std::vector<std::string>{"Configuration", "Products", "Connect method", "Working Mode",
                                      "1D Code", "128 Family", "25 Family", "EAN/UPC/Bookland",
                                      "Code39/Code93/Codabar/CodeZ", "RSS/Code11/MSI/Plessey",
                                      "Composite Code", "2D Code", "OCR", "Data Formats", "Prefix",
                                      "Suffix", "Stop Suffix", "Imager", "Scanner I/O"}));
  EXPECT_EQ(ShownTitle(), "Products");
  EXPECT_FALSE(guitest::Find<wxGauge>(View(), forms::kIdReadProgress)->IsShown());
  EXPECT_TRUE(frame_->CommandEnabled(shell::kCmdSaveToDevice));
  EXPECT_FALSE(frame_->CommandEnabled(shell::kCmdConnect));
  EXPECT_EQ(frame_->ProgressStatusBar()->PaneText(forms::kPaneConnection),
            "Connect Method: USB Com Port Emulation");
  // The connection is remembered for the next start.
  EXPECT_EQ(guitest::ReadFile("sysConf.txt"), "3;115200;8;1;0;:0;");
  // record_ is checked for a '?' after the read.
  EXPECT_NE(guitest::ReadFile(record_).find("?"), std::string::npos);
  guitest::Screenshot(frame_, "connected-products");

  // Disconnecting turns Connect back on and empties the connection pane of the status bar.
  frame_->OnDisconnect();
  EXPECT_FALSE(View()->Connected());
  EXPECT_TRUE(frame_->CommandEnabled(shell::kCmdConnect));
  EXPECT_EQ(frame_->ProgressStatusBar()->PaneText(forms::kPaneConnection), "");
}

// A read that left a query unanswered connects, says which section is incomplete, and a save to
// the PC asks first: refused, no file is written.
TEST_F(MainFrameTest, AnIncompleteReadIsShownAndSavingItToThePcAsksFirst) {
  StartSim({"--fault", "mute:A02"});
  MakeFrame();
  ASSERT_TRUE(ConnectWith(guitest::ChooseCom3));
  EXPECT_EQ(frame_->ProgressStatusBar()->PaneText(forms::kPaneConnection),
            "Connect Method: USB Com Port Emulation  Settings not read: general read");
  ASSERT_EQ(ShownTitle(), "Products");

  // Answering No to the question must stop the save, so no file appears even though a file was
  // chosen.
  messages_.SetAnswer(wxNO);
  messages_.SetChosenFile(wxString::FromUTF8(work_.Path() + "/config.bin"));
  guitest::Click(View()->ShownPage(), forms::CParamOverall::kButtonSaveToPc);
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_TRUE(messages_.Messages()[0].text.StartsWith("Some settings could not be read"));
  EXPECT_FALSE(std::filesystem::exists(work_.Path() + "/config.bin"));

  frame_->OnDisconnect();
  EXPECT_EQ(frame_->ProgressStatusBar()->PaneText(forms::kPaneConnection), "");
}

// Pages that were never visited were never read: a save to the PC right after connecting asks
// first, and once every page has been read it saves without asking.
TEST_F(MainFrameTest, SavingToThePcBeforeEveryPageWasReadAsksFirst) {
  StartSim();
  MakeFrame();
  ASSERT_TRUE(ConnectWith(guitest::ChooseCom3));
  const std::string saved = work_.Path() + "/config.bin";
  messages_.SetChosenFile(wxString::FromUTF8(saved));
  messages_.SetAnswer(wxNO);
  guitest::Click(View()->ShownPage(), forms::CParamOverall::kButtonSaveToPc);
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_TRUE(messages_.Messages()[0].text.StartsWith("Some pages have not been read"));
  EXPECT_FALSE(std::filesystem::exists(saved));

  // These five pages, plus "Prefix", are the ones whose sections are read on first visit. Once all
  // are visited, nothing is left unread and the save goes ahead without a question.
  for (const char* title : {"Working Mode", "2D Code", "OCR", "Imager", "Prefix"}) Select(title);
  Select("Products");
  ASSERT_EQ(ShownTitle(), "Products");
  messages_.Clear();
  guitest::Click(View()->ShownPage(), forms::CParamOverall::kButtonSaveToPc);
  EXPECT_TRUE(messages_.Shown("Save Sucessfully!"));
  EXPECT_EQ(std::filesystem::file_size(saved), 1127u);
}

TEST_F(MainFrameTest, TreeSelectionDescendsAndSectionsAreReadOnce) {
  StartSim();
  MakeFrame();
  ASSERT_TRUE(ConnectWith(guitest::ChooseCom3));
  // Connecting does exactly one full read.
  EXPECT_EQ(session_->ReadsOf(forms::kReadAll), 1);

  // Selecting a parent node shows its first child page: "1D Code" shows "128 Family", and "Data
  // Formats" shows "Prefix".
  Select("1D Code");
  EXPECT_EQ(ShownTitle(), "128 Family");
  Select("Data Formats");
  EXPECT_EQ(ShownTitle(), "Prefix");

  Select("25 Family");
  EXPECT_EQ(ShownTitle(), "25 Family");
  // Collapsing "1D Code" while one of its children is shown moves the shown page through queued
  // events. So the test waits, for up to 5000 ms, for "Composite Code" instead of checking at
  // once.
  View()->Tree()->Collapse(View()->Nodes()[static_cast<size_t>(IndexOf("1D Code"))].item);
  EXPECT_TRUE(guitest::PumpUntil([this] { return ShownTitle() == "Composite Code"; }, 5000))
      << ShownTitle();

  // Each page is selected twice. The read counts below prove the second visit does not read again.
  for (const char* title : {"Working Mode", "2D Code", "OCR", "Imager", "Suffix"}) {
    Select(title);
    Select(title);
  }
  // "Prefix" was visited above already.
  for (int index : {forms::kNodeWorkingMode, forms::kNode2D, forms::kNodeOcr, forms::kNodePrefix,
                    forms::kNodeImager}) {
    EXPECT_EQ(session_->ReadsOf(index), 1) << index;
    EXPECT_TRUE(View()->SectionLoaded(index));
  }
  // 15 is the place of "Suffix" in the node list, counting "Configuration" as 0.
  EXPECT_EQ(session_->ReadsOf(15), 0);  // "Suffix" never reads
  EXPECT_EQ(frame_->ProgressStatusBar()->ProgressShown(), false);
}

TEST_F(MainFrameTest, AnEditOnTheProductsPageIsMarkedAndSaved) {
  StartSim();
  MakeFrame();
  ASSERT_TRUE(ConnectWith(guitest::ChooseCom3));
  forms::COVChildFormView* products = View()->Nodes()[forms::kNodeProducts].form;
  auto* flag = guitest::Find<wxCheckBox>(products, CParamOverall::kCheckProgrammingInfo);
  ASSERT_NE(flag, nullptr);
  // Toggling the check box makes a change whatever its starting value. The '*' on the Products
  // title appears once another page is selected.
  guitest::SetCheck(products, CParamOverall::kCheckProgrammingInfo, !flag->GetValue());
  guitest::Screenshot(frame_, "products-page");
  Select("Connect method");
  EXPECT_EQ(View()->Nodes()[forms::kNodeProducts].title, "Produces*");

  // Only traffic sent after this point is searched for "QXT", so bytes from the connect's read
  // cannot satisfy the check.
  const size_t before = guitest::ReadFile(record_).size();
  frame_->OnSaveToDevice();
  ASSERT_TRUE(guitest::PumpUntil([this] { return !View()->Writing(); }, 20000));
  EXPECT_TRUE(messages_.Shown("Save Successfully!")) << messages_.Messages().size();
  EXPECT_EQ(View()->Nodes()[forms::kNodeProducts].title, "Produces");
  EXPECT_NE(guitest::ReadFile(record_).substr(before).find("QXT"), std::string::npos);
}

// The backups kept in the test's state folder, of every device.
std::vector<std::filesystem::path> BackupsIn(const std::string& stateDir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& device : std::filesystem::directory_iterator(stateDir + "/Velcon/backups", ec))
    for (const auto& file : std::filesystem::directory_iterator(device.path()))
      files.push_back(file.path());
  return files;
}

// Matches any recorded message that contains part anywhere in its text.
bool ShownContaining(const guitest::MessageRecorder& messages, const wxString& part) {
  for (const auto& m : messages.Messages())
    if (m.text.Contains(part)) return true;
  return false;
}

// Save keeps the device's configuration first, then reads back what it changed: a setting the
// device acknowledged but did not keep is named.
TEST_F(MainFrameTest, SaveKeepsABackupAndNamesASettingThatDidNotTake) {
  StartSim({"--fault", "forget:00070"});  // the power-on display flag
  MakeFrame();
  ASSERT_TRUE(ConnectWith(guitest::ChooseCom3));
  forms::COVChildFormView* products = View()->Nodes()[forms::kNodeProducts].form;
  auto* power = guitest::Find<wxCheckBox>(products, CParamOverall::kCheckPowerOnDisplay);
  auto* info = guitest::Find<wxCheckBox>(products, CParamOverall::kCheckProgrammingInfo);
  ASSERT_TRUE(power && info);
  const bool powerBefore = power->GetValue();
  // Two settings change, but the fault makes the device forget only one. The other setting must be
  // left out of the list that is shown.
  guitest::SetCheck(products, CParamOverall::kCheckPowerOnDisplay, !powerBefore);
  guitest::SetCheck(products, CParamOverall::kCheckProgrammingInfo, !info->GetValue());
  frame_->OnSaveToDevice();
  ASSERT_TRUE(guitest::PumpUntil([this] { return !View()->Writing(); }, 20000));
  EXPECT_TRUE(ShownContaining(messages_, "These settings did not take"));
  // The leading newline checks that the setting's name starts a line of its own in the message.
  EXPECT_TRUE(ShownContaining(messages_, "\ndevice.power_on_info"));
  EXPECT_FALSE(ShownContaining(messages_, "device.programming_code_info"));
  // Exactly one backup is kept, taken before anything is sent.
  EXPECT_EQ(BackupsIn(work_.StateDir()).size(), 1u);
  // The value that did not take stays a change, for the next save.
  EXPECT_EQ(power->GetValue(), !powerBefore);
  // The setting that did not take stays marked as changed in the store, while the one that took is
  // marked as unchanged.
  EXPECT_TRUE(session_->Store().ParamChanged(*params::FindParam("device.power_on_info")));
  EXPECT_FALSE(session_->Store().ParamChanged(*params::FindParam("device.programming_code_info")));
}

// A backup that cannot be kept stops the save: the reason is shown and nothing is sent.
TEST_F(MainFrameTest, NoBackupNoSave) {
  StartSim();
  MakeFrame();
  ASSERT_TRUE(ConnectWith(guitest::ChooseCom3));
  std::filesystem::create_directories(work_.StateDir() + "/Velcon");
  // A plain file at the backups path means the backup folder cannot be made there, which is what
  // stops this save.
  std::ofstream(work_.StateDir() + "/Velcon/backups") << "a file where the folder belongs";
  forms::COVChildFormView* products = View()->Nodes()[forms::kNodeProducts].form;
  auto* info = guitest::Find<wxCheckBox>(products, CParamOverall::kCheckProgrammingInfo);
  ASSERT_NE(info, nullptr);
  guitest::SetCheck(products, CParamOverall::kCheckProgrammingInfo, !info->GetValue());
  const size_t before = guitest::ReadFile(record_).size();
  frame_->OnSaveToDevice();
  ASSERT_TRUE(guitest::PumpUntil([this] { return !View()->Writing(); }, 20000));
  EXPECT_TRUE(ShownContaining(messages_, "No backup could be kept, so nothing was sent"));
  // No "QXT" appears after the save began, and the edit stays pending in the store.
  EXPECT_EQ(guitest::ReadFile(record_).substr(before).find("QXT"), std::string::npos);
  EXPECT_TRUE(session_->Store().ParamChanged(*params::FindParam("device.programming_code_info")));
}

// "Restore Backup..." lists the device's backups with how many settings differ from it now,
// and puts the chosen one back, verified.
TEST_F(MainFrameTest, RestoreBackupPutsTheDeviceBack) {
  StartSim();
  MakeFrame();
  ASSERT_TRUE(ConnectWith(guitest::ChooseCom3));
  forms::COVChildFormView* products = View()->Nodes()[forms::kNodeProducts].form;
  auto* info = guitest::Find<wxCheckBox>(products, CParamOverall::kCheckProgrammingInfo);
  ASSERT_NE(info, nullptr);
  const bool before = info->GetValue();
  guitest::SetCheck(products, CParamOverall::kCheckProgrammingInfo, !before);
  frame_->OnSaveToDevice();
  ASSERT_TRUE(guitest::PumpUntil([this] { return !View()->Writing(); }, 20000));
  ASSERT_EQ(BackupsIn(work_.StateDir()).size(), 1u);
  guitest::Screenshot(frame_, "products-restore-backup");

  wxArrayString listed;
  // The choice dialog is replaced by a handler that records the list and picks entry 0. It is
  // reset to nullptr afterwards so later tests get the usual dialog.
  forms::SetChoiceDialogHandler(
      [&listed](wxWindow*, const wxString&, const wxString&, const wxArrayString& choices) {
        listed = choices;
        return 0;
      });
  messages_.Clear();
  const size_t sent = guitest::ReadFile(record_).size();
  guitest::Click(products, CParamOverall::kButtonRestoreBackup);
  ASSERT_TRUE(guitest::PumpUntil([this] { return !View()->Writing(); }, 20000));
  forms::SetChoiceDialogHandler(nullptr);
  ASSERT_EQ(listed.size(), 1u);
  // One setting changed since the backup was kept, so its entry reports 1 difference.
  EXPECT_TRUE(listed[0].EndsWith("1 settings differ")) << listed[0];
  EXPECT_TRUE(messages_.Shown("Save Successfully!")) << messages_.Messages().size();
  EXPECT_EQ(info->GetValue(), before);
  EXPECT_NE(guitest::ReadFile(record_).substr(sent).find("QXT"), std::string::npos);
  // The restore is itself a save, so it keeps a backup of its own first, which makes two.
  EXPECT_EQ(BackupsIn(work_.StateDir()).size(), 2u) << "the restore kept one first";
}

// The new texts in Chinese, on the Products page of a connected window.
TEST_F(MainFrameTest, TheRestoreButtonInChinese) {
  StartSim();
  // The language is started before the frame is made, so its captions are built in Chinese.
  // StopLanguage at the end puts English back for the tests that follow.
  ASSERT_TRUE(shell::StartLanguage(shell::kChinese, {wxString::FromUTF8(guitest::BinDir())})
                  .catalogueLoaded);
  MakeFrame();
  ASSERT_TRUE(ConnectWith(guitest::ChooseCom3));
  forms::COVChildFormView* products = View()->Nodes()[forms::kNodeProducts].form;
  auto* button = guitest::Find<wxButton>(products, CParamOverall::kButtonRestoreBackup);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetLabel(), wxString::FromUTF8("恢复备份..."));
  guitest::Screenshot(frame_, "products-restore-backup-zh");
  // Nothing has been saved in this test, so there is no backup yet, and pressing the button only
  // shows a notice.
  guitest::Click(products, CParamOverall::kButtonRestoreBackup);
  EXPECT_TRUE(messages_.Shown(wxString::FromUTF8("本设备还没有备份。")));
  shell::StopLanguage();
}

TEST_F(MainFrameTest, DeviceCommandsGoOutAndLoadFactoryDefaultReconnects) {
  StartSim();
  MakeFrame();
  ASSERT_TRUE(ConnectWith(guitest::ChooseCom3));
  forms::COVChildFormView* products = View()->Nodes()[forms::kNodeProducts].form;
  guitest::Click(products, CParamOverall::kButtonClose);
  // The Close button's command must reach the simulator's record within 5000 ms.
  EXPECT_TRUE(guitest::PumpUntil(
      [this] { return guitest::ReadFile(record_).find("qxt0006000;") != std::string::npos; },
      5000));
  // The list is cleared so that only the factory-default command is compared below.
  session_->commands.clear();
  // The reconnect after a factory default opens the Device Selection dialog modally, so its script
  // has to be queued before the click.
  guitest::WhenModal(guitest::ChooseCom3);
  guitest::Click(products, CParamOverall::kButtonLoadFactoryDefault);
  EXPECT_TRUE(messages_.Shown("Load factory's default config must reconnect the device!"));
  ASSERT_TRUE(guitest::PumpUntil([this] { return !View()->Reading(); }, 20000));
  EXPECT_TRUE(View()->Connected());
  // Two full reads: the first connect and the reconnect.
  EXPECT_EQ(session_->ReadsOf(forms::kReadAll), 2);
  EXPECT_EQ(ShownTitle(), "Products");
  EXPECT_EQ(session_->commands,
            std::vector<forms::ProductCommand>{forms::ProductCommand::LoadFactoryDefault});
  EXPECT_NE(guitest::ReadFile(record_).find("qxt0001000;"), std::string::npos)
      << guitest::ReadFile(record_);
}

TEST_F(MainFrameTest, AutoSearchFindsTheDevice) {
  StartSim();
  MakeFrame();
  wxDialog* seen = nullptr;
  ASSERT_TRUE(ConnectWith([&seen](wxDialog* dialog) {
    seen = dialog;
    guitest::ChooseRadio(dialog, Dlg::kRadioSerial);
    // Entry 0 of the port list is Auto, and the baud list must also rest at entry 0.
    guitest::Choose(dialog, Dlg::kListPort, 0);  // Auto
    EXPECT_EQ(guitest::Find<wxChoice>(dialog, Dlg::kListBaud)->GetSelection(), 0);
    // The first OK starts the search. The found list stays disabled until the search ends, which
    // may take up to 30000 ms. A second OK then accepts the port that was found.
    guitest::Click(dialog, Dlg::kButtonOk);
    auto* found = guitest::Find<wxChoice>(dialog, Dlg::kListFound);
    EXPECT_TRUE(guitest::PumpUntil([found] { return found->IsEnabled(); }, 30000));
    EXPECT_EQ(found->GetStringSelection(), "COM3");
    guitest::Screenshot(dialog, "device-search");
    EXPECT_TRUE(found->IsEnabled());
    EXPECT_TRUE(guitest::Find<wxButton>(dialog, Dlg::kButtonOk)->IsEnabled());
    guitest::Click(dialog, Dlg::kButtonOk);
  }));
  EXPECT_NE(seen, nullptr);
}

// A device found before lies far down the search order at 9600 8N2; the Auto search tries the
// settings its port last answered at first.
TEST_F(MainFrameTest, AutoSearchFindsARememberedDeviceAtTheFirstTry) {
  StartSim({"--line", "9600,8,N,2"});
  const std::string ports = work_.StateDir() + "/Velcon/ports";
  std::filesystem::create_directories(work_.StateDir() + "/Velcon");
  // The simulator answers only at 9600 8N2, and the ports file already lists COM3 at those
  // settings, along with a line for another port.
  ASSERT_TRUE(platform::WriteFileAtomic(ports, std::string("COM3 9600 8N2\nCOM4 300 5S1\n")));
  MakeFrame();
  int tries = 0;
  ASSERT_TRUE(ConnectWith([&tries](wxDialog* dialog) {
    guitest::ChooseRadio(dialog, Dlg::kRadioSerial);
    for (int list : {Dlg::kListPort, Dlg::kListDataBits, Dlg::kListStopBits, Dlg::kListParity})
      guitest::Choose(dialog, list, 0);  // Auto everywhere: a full search
    guitest::Click(dialog, Dlg::kButtonOk);
    auto* found = guitest::Find<wxChoice>(dialog, Dlg::kListFound);
    if (!guitest::PumpUntil([found] { return found->IsEnabled(); }, 10000)) {
      ADD_FAILURE() << "nothing found";
      guitest::Click(dialog, Dlg::kButtonCancel);
      return;
    }
    EXPECT_EQ(found->GetStringSelection(), "COM3");
    EXPECT_EQ(guitest::Find<wxTextCtrl>(dialog, Dlg::kEditFoundBaud)->GetValue(), "9600");
    const auto& scan = static_cast<shell::CDeviceSelectDlg*>(dialog)->Scan();
    // triesToFind of job 0 counts how many settings were tried before the device answered. The
    // value 1 means the remembered settings were tried first.
    if (scan.JobCount() > 0) tries = scan.Job(0).triesToFind;
    guitest::Click(dialog, Dlg::kButtonOk);
  }));
  EXPECT_EQ(tries, 1);
  // Nothing new to keep: the file, the other port's line too, stays as it was.
  EXPECT_EQ(guitest::ReadFile(ports), "COM3 9600 8N2\nCOM4 300 5S1\n");
}

TEST_F(MainFrameTest, FailuresAreReportedAndLeaveTheFrameDisconnected) {
  StartSim({"--fault", "silent"});
  forms::ViewHooks hooks;
  devlink::SerialSettings settings;
  settings.useSerial = 1;
  settings.useDataPipe = 0;
  settings.port = 3;
  settings.baud = 115200;
  // The hook builds a new FixedSelector on each connect from settings, which is captured by
  // reference. Changing settings.port to 9 below therefore applies to the second connect.
  hooks.makeSelector = [&settings](wxWindow*) { return std::make_unique<FixedSelector>(settings); };
  MakeFrame(hooks);

  frame_->OnConnect();  // COM3 opens, the device stays silent
  // With the silent fault, COM3 opens but no read completes, so the session is closed again and
  // the frame stays disconnected.
  EXPECT_TRUE(messages_.Shown("Reading parameters failed!"));
  EXPECT_FALSE(View()->Connected());
  EXPECT_FALSE(session_->IsOpen());

  settings.port = 9;  // no such port
  messages_.Clear();
  frame_->OnConnect();
  EXPECT_TRUE(messages_.Shown("Connecting device failed!"));
  EXPECT_TRUE(frame_->CommandEnabled(shell::kCmdConnect));

  // The flasher is looked for beside the program; without it, the system's code 2.
  messages_.Clear();
  // The path points into the empty work folder, so no flasher is found there.
  frame_->SetFlasherPath(work_.Path() + "/Burnwell");
  frame_->OnFlashFirmware();
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_EQ(messages_.Messages()[0].text, "CreatePorcess errCode=2");
  EXPECT_EQ(messages_.Messages()[0].caption, "Err Code:");
}

}  // namespace
