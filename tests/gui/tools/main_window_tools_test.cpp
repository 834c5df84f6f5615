// The "Scanner I/O" and "Imager" pages inside the real main window, against scanner-sim on COM3:
// a suffix and terminator saved from their pages come back in the monitor with the next scan,
// the Imager page takes the picture size the device reports, and Disconnect during an upload
// stops the upload before the link closes.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include "forms/config_form_view.h"
#include "forms/pages/format_pages.h"
#include "forms/status_panes.h"
#include "forms/value_edit.h"
#include "shell/device_select_dlg.h"
#include "shell/language.h"
#include "shell/main_frame.h"
#include "shell/prog_status_bar.h"
#include "shell/velcon_session.h"
#include "sim/picture.h"
#include "support/gui/device_dialog.h"
#include "support/gui/gui_test.h"
#include "support/gui/main_frame_fixture.h"
#include "support/gui/message_recorder.h"
#include "support/sim_process.h"
#include "tools/views/cmd_line_viewer.h"
#include "tools/views/img_viewer.h"
#include "tools/views/picture_area_view.h"
#include "tools/views/tool_page_views.h"

namespace {

using Dlg = shell::CDeviceSelectDlg;

class MainWindowToolsTest : public guitest::MainFrameFixture {
 protected:
  // The frame as the program makes it: the tool pages talk through the session's transport.
  void MakeFrame(int language = shell::kEnglish) {
    auto session = std::make_unique<shell::CVelconSession>(language);
    session_ = session.get();
    forms::ViewHooks hooks;
    tools::AddToolPages(&hooks, &session->Session().Transport());
    frame_ = new shell::CMainFrame(std::move(session), std::move(hooks));
    frame_->SetSize(1000, 700);
    frame_->Show();
    guitest::PumpPending();
  }

  bool Connect() {
    guitest::WhenModal(guitest::ChooseCom3);
    frame_->OnConnect();
    return guitest::PumpUntil([this] { return !View()->Reading(); }, 20000) && View()->Connected();
  }

  // A toolbar button pressed, as the toolbar sends it.
  void Toolbar(int commandId) {
    wxCommandEvent event(wxEVT_TOOL, commandId);
    event.SetEventObject(frame_->GetToolBar());
    frame_->ProcessWindowEvent(event);
  }

  forms::CConfigFormView* View() { return frame_->View(); }

  forms::COVChildFormView* Page(const std::string& title) {
    for (const forms::NodeRecord& record : View()->Nodes())
      if (record.kind == 1 && record.form && record.form->PageTitle().utf8_string() == title)
        return record.form;
    return nullptr;
  }

  // Picks the page in the tree, as a click does, and returns it once it is the page shown.
  template <typename PageType = forms::COVChildFormView>
  PageType* Select(const std::string& title) {
    forms::COVChildFormView* page = Page(title);
    if (!page) return nullptr;
    for (const forms::NodeRecord& record : View()->Nodes())
      if (record.form == page) View()->Tree()->SelectItem(record.item);
    guitest::PumpPending();
    return View()->ShownPage() == page ? dynamic_cast<PageType*>(page) : nullptr;
  }

  wxString StatusMessage() { return frame_->ProgressStatusBar()->PaneText(forms::kPaneMessage); }

  shell::CVelconSession* session_ = nullptr;
  guitest::MessageRecorder messages_;
};

TEST_F(MainWindowToolsTest, SavedSuffixAndTerminatorComeBackInTheMonitor) {
  StartSim();
  MakeFrame();
  ASSERT_TRUE(Connect());

  auto* suffix = Select("Suffix");
  ASSERT_NE(suffix, nullptr);
  guitest::SetCheck(suffix, forms::CSuffix::kCheckEnable, true);
  auto* edit = guitest::Find<forms::CValueEdit>(suffix, forms::CSuffix::kEditContent);
  ASSERT_NE(edit, nullptr);
  edit->Clear();
  guitest::Type(edit, "-SFX");
  // Terminators on by default as CR LF: the second becomes HT.
  auto* stop = Select("Stop Suffix");
  ASSERT_NE(stop, nullptr);
  ASSERT_TRUE(guitest::Find<wxCheckBox>(stop, forms::CTeminatorsForm::kCheckEnable)->GetValue());
  guitest::Choose(stop, forms::CTeminatorsForm::kListSecond, 0x09);

  Toolbar(shell::kCmdSaveToDevice);
  ASSERT_TRUE(guitest::PumpUntil([this] { return !View()->Writing(); }, 20000));
  ASSERT_TRUE(messages_.Shown("Save Successfully!")) << messages_.Messages().size();

  auto* console = Select<tools::CCmdLineViewer>("Scanner I/O");
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(console->MonitorActive());
  auto* display = guitest::Find<wxTextCtrl>(console, tools::kIdDisplay);
  ASSERT_EQ(sim_.Command("scan CODE128 E2E-0042"), "ok");
  ASSERT_TRUE(
      guitest::PumpUntil([&] { return display->GetValue().Contains("E2E-0042-SFX"); }, 5000))
      << display->GetValue();
  // Data, suffix, CR and HT: 14 bytes in one entry.
  EXPECT_TRUE(display->GetValue().StartsWith(
      "============ Decoding-Length=14   Count=0 ============\nE2E-0042-SFX"))
      << display->GetValue();

  // In hex the terminator bytes are plain to see.
  guitest::SetCheck(console, tools::kIdShowHex, true);
  ASSERT_EQ(sim_.Command("scan CODE128 E2E-0043"), "ok");
  ASSERT_TRUE(guitest::PumpUntil([&] { return display->GetValue().Contains("Count=1"); }, 5000));
  EXPECT_TRUE(
      display->GetValue().StartsWith("============ Decoding-Length=14   Count=1 ============\n"
                                     "45 32 45 2D 30 30 34 33 2D 53 46 58 0D 09 \n"))
      << display->GetValue();
  guitest::Screenshot(frame_, "main-window-scanner-io");
}

// The monitor names each scan's symbology from the prefixes the configuration (as read and
// saved) puts in front of it: the code ID, then, with code IDs off, the AIM identifier; bytes it
// cannot explain stay unnamed. Control characters show by name; the line below counts scans.
TEST_F(MainWindowToolsTest, MonitorNamesScansByCodeIdAndAimIdentifier) {
  StartSim();
  MakeFrame();
  ASSERT_TRUE(Connect());
  // The code-ID table comes with the prefix page's read, which the monitor's page starts too.
  EXPECT_FALSE(View()->SectionLoaded(forms::kNodePrefix));
  ASSERT_NE(Select<tools::CCmdLineViewer>("Scanner I/O"), nullptr);
  EXPECT_TRUE(View()->SectionLoaded(forms::kNodePrefix));
  struct Setup {
    bool codeId;
    bool aim;
    const char* shown;  // how the Code 128 scan shows
  };
  const Setup setups[] = {{true, false, "[Code 128] jNAMED-1<CR><LF>"},
                          {false, true, "[Code 128] ]C0NAMED-1<CR><LF>"}};
  for (const Setup& setup : setups) {
    SCOPED_TRACE(setup.shown);
    auto* prefix = Select("Prefix");
    ASSERT_NE(prefix, nullptr);
    guitest::SetCheck(prefix, forms::CPrefix::kCheckCodeId, setup.codeId);
    guitest::SetCheck(prefix, forms::CPrefix::kCheckAim, setup.aim);
    messages_.Clear();
    Toolbar(shell::kCmdSaveToDevice);
    ASSERT_TRUE(guitest::PumpUntil([this] { return !View()->Writing(); }, 20000));
    ASSERT_TRUE(messages_.Shown("Save Successfully!"));

    auto* console = Select<tools::CCmdLineViewer>("Scanner I/O");
    ASSERT_NE(console, nullptr);
    auto* display = guitest::Find<wxTextCtrl>(console, tools::kIdDisplay);
    auto* count = guitest::Find<wxStaticText>(console, tools::kIdScanCount);
    ASSERT_EQ(sim_.Command("scan CODE128 NAMED-1"), "ok");
    ASSERT_TRUE(guitest::PumpUntil([&] { return display->GetValue().Contains("NAMED-1"); }, 5000));
    ASSERT_EQ(sim_.Command("raw 3F3F0D0A"), "ok");  // "??" CR LF: no prefix the device adds
    ASSERT_TRUE(guitest::PumpUntil([&] { return display->GetValue().Contains("Count=1"); }, 5000));
    EXPECT_TRUE(display->GetValue().Contains(wxString::FromUTF8(setup.shown)))
        << display->GetValue();
    EXPECT_TRUE(display->GetValue().StartsWith(
        "============ Decoding-Length=4   Count=1 ============\n?\?<CR><LF>\n"))
        << display->GetValue();
    EXPECT_EQ(count->GetLabel(), "Scans: 2   Scans per minute: 2");
    guitest::Screenshot(frame_, setup.codeId ? "monitor-code-id" : "monitor-aim");
  }
}

TEST_F(MainWindowToolsTest, ImagerTakesTheReportedSizeAndUploadsAtOneSixteenth) {
  StartSim({"--image-size", "752x480"});
  MakeFrame();
  ASSERT_TRUE(Connect());
  auto* imager = Select<tools::CIMGViewer>("Imager");
  ASSERT_NE(imager, nullptr);
  EXPECT_TRUE(View()->SectionLoaded(forms::kNodeImager));
  EXPECT_FALSE(guitest::Find<wxRadioButton>(imager, tools::kIdSize640)->GetValue());
  EXPECT_TRUE(guitest::Find<wxRadioButton>(imager, tools::kIdSize752)->GetValue());
  EXPECT_FALSE(guitest::Find<wxRadioButton>(imager, tools::kIdSize1280)->GetValue());

  guitest::ChooseRadio(imager, tools::kIdRatio1to16);
  guitest::Click(imager, tools::kIdUpload);
  ASSERT_TRUE(guitest::PumpUntil([&] { return imager->PictureCount() == 1; }, 10000));
  EXPECT_EQ(imager->Tabs()->GetPageText(0), "Img0000*");
  const tools::GreyPicture* picture = imager->SelectedPicture();
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->Width(), 188);
  ASSERT_EQ(picture->Height(), 120);
  EXPECT_EQ(StatusMessage(), "Uploading image succeed.");
  // The pixels are the device's picture at that size, not another size's cut to fit.
  const std::vector<uint8_t> expected = sim::CapturedPicture({752, 480}, 2);
  const std::vector<uint8_t> rows = picture->TopFirstPixels();
  ASSERT_EQ(rows.size(), expected.size());
  EXPECT_EQ(rows, expected);
  guitest::Screenshot(frame_, "main-window-imager");
}

// A technician's check of a scanner that does not read: upload, Decode, the code outlined and
// listed with its control characters by name, the quality line, zoom and pan; in English and in
// Chinese.
TEST_F(MainWindowToolsTest, ImagerDecodesOutlinesAndZoomsInBothLanguages) {
  StartSim({"--scan-data", "QR:VELCON\tGUI"});
  struct Language {
    int index;
    const char* decodeCaption;
    const char* formatColumn;
    const char* sharpnessStart;
    const char* screenshot;
  };
  // The tests after this one run in English whatever happens here.
  struct EnglishAfterwards {
    ~EnglishAfterwards() {
      shell::StartLanguage(shell::kEnglish, {wxString::FromUTF8(guitest::BinDir())});
    }
  } englishAfterwards;
  const Language languages[] = {
      {shell::kEnglish, "Decode", "Format", "Sharpness 100 (good)", "imager-decode-en"},
      {shell::kChinese, "解码", "格式", "清晰度 100 (良好)", "imager-decode-zh"}};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.screenshot);
    if (language.index == shell::kChinese) {
      ASSERT_TRUE(shell::StartLanguage(shell::kChinese, {wxString::FromUTF8(guitest::BinDir())})
                      .catalogueLoaded);
    }
    MakeFrame(language.index);
    ASSERT_TRUE(Connect());
    auto* imager = Select<tools::CIMGViewer>("Imager");
    ASSERT_NE(imager, nullptr);
    EXPECT_EQ(guitest::Find<wxButton>(imager, tools::kIdDecode)->GetLabel(),
              wxString::FromUTF8(language.decodeCaption));
    auto* list = guitest::Find<wxListCtrl>(imager, tools::kIdCodeList);
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(list->GetColumn(0, column));
    EXPECT_EQ(column.GetText(), wxString::FromUTF8(language.formatColumn));

    guitest::ChooseRadio(imager, tools::kIdRatio1to4);
    guitest::Click(imager, tools::kIdUpload);
    ASSERT_TRUE(guitest::PumpUntil([&] { return imager->PictureCount() == 1; }, 10000));
    EXPECT_TRUE(guitest::Find<wxStaticText>(imager, tools::kIdQualityLine)
                    ->GetLabel()
                    .StartsWith(wxString::FromUTF8(language.sharpnessStart)))
        << guitest::Find<wxStaticText>(imager, tools::kIdQualityLine)->GetLabel();
    EXPECT_EQ(list->GetItemCount(), 0);

    guitest::Click(imager, tools::kIdDecode);
    ASSERT_TRUE(guitest::PumpUntil([&] { return !imager->Decoding(); }, 10000));
    ASSERT_EQ(imager->ShownCodes().size(), 1u);
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 0), "QRCode");
    EXPECT_EQ(list->GetItemText(0, 1), "VELCON<HT>GUI");
    // The outline is drawn around the code, inside the picture area.
    tools::CPictureAreaView* area = imager->Area();
    ASSERT_EQ(area->Codes().size(), 1u);
    const wxRect client(area->GetClientSize());
    for (const tools::PicturePoint& corner : area->Codes()[0].corners) {
      EXPECT_TRUE(client.Contains(area->ToWindow(corner.x, corner.y)));
    }
    guitest::Screenshot(frame_, language.screenshot);

    // 2:1 doubles the pixels; a drag moves the picture only as far as its edge.
    const wxPoint fitted = area->ToWindow(0, 0);
    guitest::ChooseRadio(imager, tools::kIdZoomDouble);
    EXPECT_DOUBLE_EQ(area->Scale(), 2.0);
    const wxPoint doubled = area->ToWindow(0, 0);
    area->Pan(5000, 5000);
    const wxPoint panned = area->ToWindow(0, 0);
    EXPECT_GE(panned.x, doubled.x);
    EXPECT_LE(panned.x, 1);  // the picture's left edge stops at the area's left edge
    EXPECT_LE(panned.y, 1);
    guitest::Screenshot(frame_, std::string(language.screenshot) + "-zoom");
    guitest::ChooseRadio(imager, tools::kIdZoomFit);
    EXPECT_EQ(area->ToWindow(0, 0), fitted);

    frame_->Destroy();
    guitest::PumpUntil([this] { return !wxTopLevelWindows.Find(frame_); }, 5000);
    frame_ = nullptr;
  }
}

TEST_F(MainWindowToolsTest, DisconnectDuringAnUploadStopsItBeforeTheLinkCloses) {
  // 1280 x 1024 at 1:1 over a line paced at 115200 would take about two minutes.
  StartSim({"--pace", "115200", "--image-size", "1280x1024"});
  MakeFrame();
  ASSERT_TRUE(Connect());
  auto* imager = Select<tools::CIMGViewer>("Imager");
  ASSERT_NE(imager, nullptr);
  guitest::Click(imager, tools::kIdUpload);
  ASSERT_TRUE(imager->Uploading());
  auto* gauge = guitest::Find<wxGauge>(imager, tools::kIdUploadProgress);
  ASSERT_TRUE(guitest::PumpUntil([&] { return gauge->GetValue() > 0; }, 10000));
  EXPECT_TRUE(frame_->CommandEnabled(shell::kCmdDisconnect));

  // A timer due while the disconnect waits shows that the window goes on handling its events.
  bool timerRan = false;
  wxTimer probe;
  probe.Bind(wxEVT_TIMER, [&timerRan](wxTimerEvent&) { timerRan = true; });
  probe.StartOnce(200);
  const auto start = std::chrono::steady_clock::now();
  Toolbar(shell::kCmdDisconnect);
  const auto waited = std::chrono::steady_clock::now() - start;

  // When the disconnect returns, the upload has ended and the link is closed.
  EXPECT_FALSE(imager->Uploading());
  EXPECT_FALSE(View()->Connected());
  EXPECT_FALSE(session_->IsOpen());
  EXPECT_FALSE(session_->Session().Transport().IsLocked());
  EXPECT_TRUE(timerRan);
  EXPECT_LT(waited, std::chrono::seconds(8));
  EXPECT_NE(guitest::ReadFile(record_).find("' [upload cancelled]"), std::string::npos)
      << guitest::ReadFile(record_);
  // What came is shown, and not as a success.
  ASSERT_EQ(imager->PictureCount(), 1);
  EXPECT_EQ(imager->Tabs()->GetPageText(0), "Img0000*");
  EXPECT_EQ(StatusMessage(), "The image upload ended early: the picture shows what came.");
  EXPECT_TRUE(frame_->CommandEnabled(shell::kCmdConnect));

  // The link lock went back with the upload: a new connection reads the whole configuration.
  EXPECT_TRUE(Connect());
}

}  // namespace
