// The "Scanner I/O" and "Imager" pages in a frame of their own, against scanner-sim on COM3.
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "forms/form_events.h"
#include "forms/status_panes.h"
#include "link/device_session.h"
#include "platform/files.h"
#include "sim/picture.h"
#include "support/gui/gui_test.h"
#include "support/gui/message_recorder.h"
#include "support/sim_process.h"
#include "tools/views/cmd_line_viewer.h"
#include "tools/views/img_viewer.h"
#include "tools/views/view_save_dialog.h"

namespace {

// The status bar as the pages see it.
class StatusRecorder : public forms::IStatusPanes {
 public:
  // Only texts for the message pane are kept, in arrival order; text sent to any other pane is
  // dropped, so the recorder reflects only status messages.
  void SetPaneText(int paneId, const wxString& text) override {
    if (paneId == forms::kPaneMessage) texts.push_back(text);
  }
  // Ignores the pane id and returns the newest recorded message, or an empty wxString before any
  // message arrives; tests use it to check the latest status a page reported.
  wxString PaneText(int) const override { return texts.empty() ? wxString() : texts.back(); }
  std::vector<wxString> texts;
};

// Each test gets a private COM folder, and a save dialog replaced by a handler; StartAndConnect
// has to run before Show, because Show reads the page pointers it fills in.
class ToolPagesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The simulator is given comDir_/com3 as its link and the session is opened on port 3 while
    // VELCON_COM_DIR names this folder, so both ends meet inside the test's work folder.
    comDir_ = work_.Path() + "/com";
    ::mkdir(comDir_.c_str(), 0700);
    ::setenv("VELCON_COM_DIR", comDir_.c_str(), 1);
    // The handler records the request so tests can check the default name and extension, and
    // returns chosenFile_; an empty chosenFile_ is how the tests make a save be cancelled.
    tools::SetSaveDialogHandler([this](wxWindow*, const tools::SaveRequest& request) {
      lastRequest_ = request;
      return chosenFile_;
    });
  }
  // The handler is cleared first. The frame and its pages are destroyed and pending events pumped,
  // because wx defers Destroy. Only then is the session closed, since both pages were built around
  // session_.Transport().
  void TearDown() override {
    tools::SetSaveDialogHandler(nullptr);
    // frame_ stays null when StartAndConnect stopped before creating it or was never called.
    if (frame_) {
      frame_->Destroy();
      guitest::PumpPending();
    }
    session_.Close();
    ::unsetenv("VELCON_COM_DIR");
  }

  // The simulator on COM3, the session open on it, and both pages in a frame of their own.
  void StartAndConnect(std::vector<std::string> extra = {}) {
    // The link path always comes first; per-test options such as --image-size or --pace follow it.
    std::vector<std::string> args = {"--link", comDir_ + "/com3"};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(sim_.Start(args));
    devlink::SerialSettings settings;
    settings.port = 3;
    settings.baud = 115200;
    // Open and Handshake both report success as 1.
    ASSERT_EQ(session_.Open(settings), 1);
    ASSERT_EQ(session_.Transport().Handshake(0), 1);

    // The frame's size matches the rectangle each page is created with, so each page covers the
    // whole client area.
    frame_ = new wxFrame(nullptr, wxID_ANY, "tool pages", wxDefaultPosition, wxSize(1000, 700));
    console_ = new tools::CCmdLineViewer(&session_.Transport());
    imager_ = new tools::CIMGViewer(&session_.Transport());
    // Both pages share one frame and one status recorder, and both start hidden: which one shows
    // is decided only by the enter and leave messages sent in Show.
    for (forms::COVChildFormView* page : {static_cast<forms::COVChildFormView*>(console_),
                                          static_cast<forms::COVChildFormView*>(imager_)}) {
      ASSERT_TRUE(page->CreatePage(frame_, wxRect(0, 0, 1000, 700)));
      // A shared status_ means PaneText returns the last message from whichever page spoke last.
      page->SetStatusBar(&status_);
      page->OnInitialUpdate();
      page->Hide();
    }
    frame_->Show();
    guitest::PumpPending();
  }

  // What the navigation tree does when the user picks a page: leave the other, enter this one.
  template <typename Page>
  Page* Show(const std::string& title) {
    forms::COVChildFormView* pages[] = {console_, imager_};
    // Any title other than "Scanner I/O" selects the imager.
    forms::COVChildFormView* chosen = title == "Scanner I/O" ? pages[0] : pages[1];
    for (forms::COVChildFormView* page : pages) {
      // Each page has its own NodeRecord. The messages carry a pointer to it, so the record has to
      // outlive them; as fixture members they do.
      forms::NodeRecord& record = page == console_ ? consoleRecord_ : imagerRecord_;
      record.kind = 1;
      record.form = page;
      // Every page except the chosen one is left before the chosen one is entered. Leaving the
      // console is what stops its monitor and log, as MonitorShowsAndLogsScansWhilePageIsShown
      // checks.
      if (page != chosen) forms::SendFormMessage(page, forms::EVT_FORM_LEAVE, &record);
    }
    forms::NodeRecord& record = chosen == console_ ? consoleRecord_ : imagerRecord_;
    forms::SendFormMessage(chosen, forms::EVT_FORM_ENTER, &record);
    chosen->Relayout();
    guitest::PumpPending();
    // dynamic_cast yields nullptr when Page does not match the page the title picked, which is why
    // each test asserts the result is not null.
    return dynamic_cast<Page*>(chosen);
  }

  wxString DisplayText(tools::CCmdLineViewer* page) {
    return guitest::Find<wxTextCtrl>(page, tools::kIdDisplay)->GetValue();
  }
  void SetCommand(tools::CCmdLineViewer* page, const wxString& text) {
    auto* combo = guitest::Find<wxComboBox>(page, tools::kIdCommand);
    combo->SetValue(text);  // sends the text event, as typing does
  }

  guitest::ScopedWorkDir work_;
  std::string comDir_;
  testsupport::SimProcess sim_;
  devlink::CDeviceSession session_;
  StatusRecorder status_;
  wxFrame* frame_ = nullptr;
  tools::CCmdLineViewer* console_ = nullptr;
  tools::CIMGViewer* imager_ = nullptr;
  forms::NodeRecord consoleRecord_;
  forms::NodeRecord imagerRecord_;
  guitest::MessageRecorder messages_;
  // The file name handed back by the replaced save dialog; set before each click that saves.
  wxString chosenFile_;
  // The last request the page passed to the save dialog.
  tools::SaveRequest lastRequest_;
};

TEST_F(ToolPagesTest, ConsoleSendsTextAndHexAndShowsAnswers) {
  StartAndConnect();
  auto* page = Show<tools::CCmdLineViewer>("Scanner I/O");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->IsShownOnScreen());
  EXPECT_TRUE(page->MonitorActive());

  SetCommand(page, "?");
  guitest::Click(page, tools::kIdSend);
  // The header counts exchanges starting from 0; ">>" marks what was sent and "<<" what came back.
  EXPECT_TRUE(DisplayText(page).StartsWith(
      "============ Command-Answer   Count=0 ============\n>>?\n<<!\n"))
      << DisplayText(page);

  // Hex mode refuses a non-hex edit and shows the answer in hex with Show Hex.
  guitest::SetCheck(page, tools::kIdSendHex, true);
  // Turning Send Hex on empties the command box.
  EXPECT_EQ(guitest::Find<wxComboBox>(page, tools::kIdCommand)->GetValue(), "");
  SetCommand(page, "3F");
  SetCommand(page, "3FG");
  // The edit to "3FG" is refused as a whole, so the box keeps the last valid hex text.
  EXPECT_EQ(guitest::Find<wxComboBox>(page, tools::kIdCommand)->GetValue(), "3F");
  guitest::SetCheck(page, tools::kIdShowHex, true);
  guitest::Click(page, tools::kIdSend);
  // The count is now 1, and with Show Hex both directions appear as lowercase hex bytes, each
  // followed by a space.
  EXPECT_TRUE(DisplayText(page).StartsWith(
      "============ Command-Answer   Count=1 ============\n>>3f \n<<21 \n"))
      << DisplayText(page);
  // Two sends so far, two entries in the command history.
  EXPECT_EQ(guitest::Find<wxComboBox>(page, tools::kIdCommand)->GetCount(), 2u);

  guitest::SetCheck(page, tools::kIdAutoClear, true);
  guitest::Click(page, tools::kIdSend);
  const wxString cleared = DisplayText(page);
  EXPECT_TRUE(cleared.StartsWith("============ Command-Answer   Count=2 ============")) << cleared;
  // With Auto Clear on, only the newest exchange remains: the first and last "Command-Answer" are
  // the same occurrence, so exactly one header is left.
  EXPECT_EQ(cleared.find("Command-Answer"), cleared.rfind("Command-Answer"));
  guitest::Click(page, tools::kIdClearDisplay);
  EXPECT_EQ(DisplayText(page), "");
  guitest::Screenshot(frame_, "scanner-io");
}

TEST_F(ToolPagesTest, MonitorShowsAndLogsScansWhilePageIsShown) {
  StartAndConnect();
  auto* page = Show<tools::CCmdLineViewer>("Scanner I/O");
  ASSERT_NE(page, nullptr);
  chosenFile_ = wxString::FromUTF8(work_.Path() + "/scans.txt");
  guitest::Click(page, tools::kIdLogToFile);
  // Starting a log asks the save dialog for a file with the "txt" extension; the label change
  // shows logging is on.
  EXPECT_EQ(lastRequest_.defaultExtension, "txt");
  EXPECT_EQ(guitest::Find<wxButton>(page, tools::kIdLogToFile)->GetLabel(), "Stop Log...");

  ASSERT_EQ(sim_.Command("scan CODE128 GUI-SCAN-1"), "ok");
  // The scan arrives asynchronously; PumpUntil keeps handling events until the text appears or
  // 5000 ms pass.
  ASSERT_TRUE(guitest::PumpUntil([&] { return DisplayText(page).Contains("GUI-SCAN-1"); }, 5000));
  EXPECT_TRUE(DisplayText(page).StartsWith("============ Decoding-Length="));
  const std::string log = guitest::ReadFile(work_.Path() + "/scans.txt");
  EXPECT_NE(log.find("GUI-SCAN-1"), std::string::npos);
  // The log file gets the decoded text only, without the display's header, and the text ends with
  // CRLF.
  EXPECT_EQ(log.find("Decoding-Length"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");

  // Another page: the monitor stops and logging ends.
  Show<tools::CIMGViewer>("Imager");
  // Merely switching pages stops the monitor and ends the log, and the button goes back to its
  // idle label.
  EXPECT_FALSE(page->MonitorActive());
  EXPECT_FALSE(page->Monitor()->Logging());
  EXPECT_EQ(guitest::Find<wxButton>(page, tools::kIdLogToFile)->GetLabel(), "Log to file");
}

TEST_F(ToolPagesTest, ImagerUploadsShowsSavesAndCloses) {
  StartAndConnect({"--image-size", "640x480"});
  auto* page = Show<tools::CIMGViewer>("Imager");
  ASSERT_NE(page, nullptr);
  // At 1:16 each side is quartered, so 640x480 becomes 160x120, as checked below.
  guitest::ChooseRadio(page, tools::kIdRatio1to16);
  guitest::Click(page, tools::kIdUpload);
  ASSERT_TRUE(guitest::PumpUntil([&] { return page->PictureCount() == 1; }, 10000));
  wxNotebook* tabs = page->Tabs();
  EXPECT_TRUE(tabs->IsShown());
  // The trailing "*" marks a picture that has not been saved yet; it goes after the first save.
  EXPECT_EQ(tabs->GetPageText(0), "Img0000*");
  ASSERT_NE(page->SelectedPicture(), nullptr);
  EXPECT_EQ(page->SelectedPicture()->Width(), 160);
  EXPECT_EQ(page->SelectedPicture()->Height(), 120);
  guitest::Screenshot(frame_, "imager");

  // At 1:16 the linear code's bars are narrower than a pixel: Decode finds nothing and says so.
  auto* codes = guitest::Find<wxListCtrl>(page, tools::kIdCodeList);
  EXPECT_EQ(codes->GetItemCount(), 0);
  guitest::Click(page, tools::kIdDecode);
  // Decoding runs in the background; wait until the page reports that it has finished.
  ASSERT_TRUE(guitest::PumpUntil([&] { return !page->Decoding(); }, 10000));
  EXPECT_EQ(status_.PaneText(forms::kPaneMessage), "No code found");
  // A failed decode still fills one list row, the message itself, and outlines no code.
  ASSERT_EQ(codes->GetItemCount(), 1);
  EXPECT_EQ(codes->GetItemText(0, 0), "No code found");
  EXPECT_TRUE(page->ShownCodes().empty());

  // Saved as a BMP that wx reads back as the device's picture; saving again keeps the name.
  const std::string bmp = work_.Path() + "/picture.bmp";
  chosenFile_ = wxString::FromUTF8(bmp);
  guitest::Click(page, tools::kIdSaveImage);
  // The default name is built from the picture's number; saving drops the "*" from the tab, and a
  // second save keeps the same tab title.
  EXPECT_EQ(lastRequest_.defaultName, "Image0000");
  EXPECT_EQ(tabs->GetPageText(0), "Img0000");
  guitest::Click(page, tools::kIdSaveImage);
  EXPECT_EQ(tabs->GetPageText(0), "Img0000");
  wxImage image;
  ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(bmp), wxBITMAP_TYPE_BMP));
  ASSERT_EQ(image.GetWidth(), 160);
  ASSERT_EQ(image.GetHeight(), 120);
  const std::vector<uint8_t> expected = sim::CapturedPicture({640, 480}, 2);
  for (int y : {0, 60, 119}) {
    for (int x : {0, 80, 159}) {
      // The saved picture is 160 pixels wide and stored row by row, so, for example, (80,60) is
      // index 60*160+80 = 9680 of the expected bytes; only the red channel is compared, at nine
      // points.
      EXPECT_EQ(image.GetRed(x, y), expected[static_cast<size_t>(y * 160 + x)]) << x << "," << y;
    }
  }

  // A cancelled save changes nothing.
  chosenFile_.clear();
  // chosenFile_ is empty here, so the dialog counts as cancelled and the tab title stays
  // unchanged.
  guitest::Click(page, tools::kIdSaveImage);
  EXPECT_EQ(tabs->GetPageText(0), "Img0000");

  // A second upload gets the next number; closing one tab keeps the other; Close All hides.
  guitest::Click(page, tools::kIdUpload);
  ASSERT_TRUE(guitest::PumpUntil([&] { return page->PictureCount() == 2; }, 10000));
  // Numbering continues from the pictures uploaded so far, so the second one is 0001.
  EXPECT_EQ(tabs->GetPageText(1), "Img0001*");
  // A double click on the first tab closes that picture; where the tab sits is the toolkit's
  // business, so the click goes to the first point the notebook places on it.
  guitest::PumpPending();
  wxPoint onFirstTab(-1, -1);
  // A coarse scan, 4 px across and 2 px down, stops at the first point HitTest places on tab 0;
  // HitTest gives wxNOT_FOUND elsewhere, so onFirstTab stays at -1 if the tab is never hit.
  for (int y = 0; y < tabs->GetSize().y && onFirstTab.x < 0; y += 2) {
    for (int x = 0; x < tabs->GetSize().x && onFirstTab.x < 0; x += 4) {
      if (tabs->HitTest(wxPoint(x, y)) == 0) onFirstTab = wxPoint(x, y);
    }
  }
  ASSERT_GE(onFirstTab.x, 0);
  wxMouseEvent click(wxEVT_LEFT_DCLICK);
  click.SetPosition(onFirstTab);
  click.SetEventObject(tabs);
  // The event is processed synchronously on the notebook's own handler, so the count can be
  // checked right after, with no pumping.
  tabs->GetEventHandler()->ProcessEvent(click);
  ASSERT_EQ(page->PictureCount(), 1);
  EXPECT_EQ(status_.PaneText(forms::kPaneMessage), "Close image succeed.");
  // The remaining picture moves to tab 0 and keeps its own name and unsaved mark.
  EXPECT_EQ(tabs->GetPageText(0), "Img0001*");
  guitest::Click(page, tools::kIdCloseAll);
  EXPECT_EQ(page->PictureCount(), 0);
  // Close All removes every picture and hides the notebook.
  EXPECT_FALSE(tabs->IsShown());
}

TEST_F(ToolPagesTest, UploadCanBeCancelledAndShowsWhatCame) {
  // The simulator is paced so the upload is still running when the second click arrives.
  StartAndConnect({"--pace", "115200"});
  auto* page = Show<tools::CIMGViewer>("Imager");
  ASSERT_NE(page, nullptr);
  guitest::Click(page, tools::kIdUpload);
  // Uploading is already true straight after the click, before any events are pumped.
  ASSERT_TRUE(page->Uploading());
  // Waiting for the gauge to move makes sure some picture data arrived before the cancel.
  ASSERT_TRUE(guitest::PumpUntil(
      [&] { return guitest::Find<wxGauge>(page, tools::kIdUploadProgress)->GetValue() > 0; },
      10000));
  guitest::Click(page, tools::kIdUpload);  // the same button cancels
  ASSERT_TRUE(guitest::PumpUntil([&] { return !page->Uploading(); }, 10000));
  // The partial upload is kept as one unsaved picture.
  ASSERT_EQ(page->PictureCount(), 1);
  EXPECT_EQ(page->Tabs()->GetPageText(0), "Img0000*");
  // A picture cut short is shown, but not reported as a success.
  EXPECT_EQ(status_.PaneText(forms::kPaneMessage),
            "The image upload ended early: the picture shows what came.");
}

}  // namespace
