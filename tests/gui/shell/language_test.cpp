// Start-up language, the Select Language dialog and the Chinese catalogue.
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include "shell/language.h"
#include "shell/language_dialog.h"
#include "shell/main_frame.h"
#include "shell/velcon_session.h"
#include "support/gui/gui_test.h"
#include "support/gui/message_recorder.h"

namespace {

// The text is written in binary mode, so no line endings are translated, and it replaces any
// earlier file, because ofstream truncates by default.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Restores English for the tests that follow.
class LanguageTest : public testing::Test {
 protected:
  void TearDown() override { shell::StopLanguage(); }
  guitest::ScopedWorkDir dir_;
};

// The language is the number after ':' in the settings file. Only 0 and 1 are taken, so ":2;"
// falls back to 0. A file with no ':' and an empty file also give 0.
TEST_F(LanguageTest, LanguageComesFromTheSettingsFile) {
  const struct {
    const char* content;
    int language;
  } cases[] = {
      {"0;9600;8;1;2;:1;", 1},
      {"-1;-1;-1;-1;-1;:0;", 0},
      {"0;9600;8;1;2;:2;", 0},
      {"no colon here", 0},
      {"", 0},
      {"3;115200;8;1;0;                         :1;", 0},  // ':' beyond the 35 bytes read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    WriteFile("sysConf.txt", c.content);
    EXPECT_EQ(shell::LanguageFromSettingsFile(), c.language);
  }
}

// Only the first argument is looked at. It must be exactly "-k", so case and a '/' prefix both
// fail, and "-k" in second place does not count.
TEST_F(LanguageTest, FactoryDataModeNeedsExactlyDashK) {
  EXPECT_TRUE(shell::FactoryDataRequested({"-k"}));
  EXPECT_TRUE(shell::FactoryDataRequested({"-k", "more"}));
  EXPECT_FALSE(shell::FactoryDataRequested({"-K"}));
  EXPECT_FALSE(shell::FactoryDataRequested({"/k"}));
  EXPECT_FALSE(shell::FactoryDataRequested({}));
  EXPECT_FALSE(shell::FactoryDataRequested({"x", "-k"}));
}

// Chooses a language in the dialog and presses OK.
void ChooseInDialog(int radioId) {
  // The script is registered before ShowModal because ShowModal blocks. It runs once the dialog is
  // modal, picks the radio button and presses OK.
  guitest::WhenModal([radioId](wxDialog* dialog) {
    guitest::ChooseRadio(dialog, radioId);
    guitest::Click(dialog, shell::CSelectLanguageDlg::kButtonOk);
  });
  shell::CSelectLanguageDlg dialog(nullptr);
  dialog.ShowModal();
}

// The dialog always rewrites the settings file. It shows the restart notice only when the chosen
// language differs from the current one, and the count of recorded messages shows which case
// happened.
TEST_F(LanguageTest, TheDialogWritesTheSettingsFileAndAsksForARestartOnlyOnAChange) {
  guitest::MessageRecorder messages;
  shell::SetCurrentLanguage(shell::kEnglish);

  // An empty settings file: it is filled with the language only.
  ChooseInDialog(shell::CSelectLanguageDlg::kRadioChinese);
  // With no earlier file, the five connection fields are written as -1, followed by the chosen
  // language.
  EXPECT_EQ(guitest::ReadFile("sysConf.txt"), "-1;-1;-1;-1;-1;:1;");
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, "You must restart Velcon for this change to take effect.");
  EXPECT_EQ(shell::CurrentLanguage(), shell::kChinese);

  // The same language again: written, no notice.
  ChooseInDialog(shell::CSelectLanguageDlg::kRadioChinese);
  EXPECT_EQ(messages.Messages().size(), 1u);

  // Back to English keeps the connection fields.
  WriteFile("sysConf.txt", "3;115200;8;1;0;:1;");
  ChooseInDialog(shell::CSelectLanguageDlg::kRadioEnglish);
  // Only the language after ':' changes; the connection fields are kept as they were.
  EXPECT_EQ(guitest::ReadFile("sysConf.txt"), "3;115200;8;1;0;:0;");
  EXPECT_EQ(messages.Messages().size(), 2u);
  EXPECT_EQ(shell::LanguageFromSettingsFile(), shell::kEnglish);
  // Every script handed to WhenModal has been used, so no dialog was left waiting for input.
  EXPECT_FALSE(guitest::ModalScriptsPending());
}

TEST_F(LanguageTest, AStartInChineseShowsChineseCaptions) {
  WriteFile("sysConf.txt", "-1;-1;-1;-1;-1;:1;");
  // The language comes from the file written above (1), and the catalogues are looked for in the
  // test binary's folder.
  const shell::LanguageStatus status = shell::StartLanguage(
      shell::LanguageFromSettingsFile(), {wxString::FromUTF8(guitest::BinDir())});
  // The catalogue loads whether or not the C library has a zh_CN locale.
  ASSERT_TRUE(status.catalogueLoaded);
  auto* frame = new shell::CMainFrame(std::make_unique<shell::CVelconSession>(shell::kChinese));
  frame->Show();
  // Pending events are run so the toolbar and tree have their captions before they are read.
  guitest::PumpPending();
  wxToolBar* toolbar = frame->GetToolBar();
  EXPECT_EQ(toolbar->GetToolShortHelp(shell::kCmdConnect), wxString::FromUTF8("连接"));
  EXPECT_EQ(toolbar->GetToolLongHelp(shell::kCmdConnect),
            wxString::FromUTF8("与设备握手并确认连接。"));
  wxTreeCtrl* tree = frame->View()->Tree();
  // wxTreeCtrl needs a cookie to walk a node's children; only the first top-level item is checked
  // here.
  wxTreeItemIdValue cookie;
  EXPECT_EQ(tree->GetItemText(tree->GetFirstChild(tree->GetRootItem(), cookie)),
            wxString::FromUTF8("图像"));
  guitest::Screenshot(frame, "chinese-start");
  frame->Destroy();
  guitest::PumpPending();
}

}  // namespace
