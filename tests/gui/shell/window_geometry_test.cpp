// Velcon's window: its first size fits the widest page, and its geometry comes back at the next
// start.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <wx/display.h>

#include "forms/config_form_view.h"
#include "link/velcon_files.h"
#include "shell/language.h"
#include "shell/main_frame.h"
#include "shell/velcon_app.h"
#include "shell/velcon_session.h"
#include "shell/window_geometry.h"
#include "support/gui/gui_test.h"

namespace {

void ForEachPage(forms::COVChildFormView* page,
                 const std::function<void(forms::COVChildFormView*)>& visit) {
  visit(page);
  if (auto* chain = dynamic_cast<forms::COVChainFormView*>(page)) {
    for (forms::COVChildFormView* child : chain->Children()) ForEachPage(child, visit);
  }
}

class WindowGeometryTest : public testing::Test {
 protected:
  void TearDown() override { shell::StopLanguage(); }
  // Closes the frame as its user does, and lets it go.
  static void CloseFrame(wxFrame* frame) {
    frame->Close();
    guitest::PumpPending();
  }
  guitest::ScopedWorkDir work_{false};
};

TEST_F(WindowGeometryTest, TheFirstWindowShowsEveryPageWithoutScrolling) {
  auto* frame = new shell::CMainFrame(std::make_unique<shell::CVelconSession>(shell::kEnglish));
  frame->Show();
  guitest::PumpPending();
  const wxSize needed = frame->View()->ClientSizeForPages();
  const wxRect area = wxDisplay(0u).GetClientArea();
  ASSERT_LE(needed.x, area.width) << "the display is too small for this test";
  ASSERT_LE(needed.y, area.height) << "the display is too small for this test";

  int pages = 0;
  for (forms::COVChildFormView* child : frame->View()->Children()) {
    ForEachPage(child, [&](forms::COVChildFormView* page) {
      ++pages;
      SCOPED_TRACE(page->PageTitle().utf8_string());
      EXPECT_LE(page->GetVirtualSize().x, page->GetClientSize().x);
      EXPECT_LE(page->GetVirtualSize().y, page->GetClientSize().y);
      EXPECT_GE(page->GetClientSize().x, page->DesignSize().x);
    });
  }
  EXPECT_GT(pages, 15);
  CloseFrame(frame);
}

TEST_F(WindowGeometryTest, TheGeometryComesBackAtTheNextStart) {
  const std::string file = devlink::VelconStatePath(shell::kWindowGeometryFile);
  ASSERT_EQ(file, work_.StateDir() + "/Velcon/" + shell::kWindowGeometryFile);

  // The first start: maximised, its normal size the one that fits the widest page.
  shell::CMainFrame* frame = shell::StartVelcon({});
  guitest::PumpPending();
  const wxSize fitting = frame->GetSize();
  CloseFrame(frame);
  auto saved = shell::LoadWindowGeometry(file);
  ASSERT_TRUE(saved.has_value()) << guitest::ReadFile(file);
  EXPECT_TRUE(saved->maximized);
  EXPECT_EQ(saved->rect.GetSize(), fitting);

  // A window its user placed comes back where it was, and a change is kept again.
  const wxRect placed(60, 40, 1000, 700);
  ASSERT_TRUE(shell::SaveWindowGeometry(file, {placed, false}));
  frame = shell::StartVelcon({});
  guitest::PumpPending();
  EXPECT_EQ(frame->GetRect(), placed);
  EXPECT_FALSE(frame->IsMaximized());
  const wxRect moved(90, 70, 1100, 720);
  frame->SetSize(moved);
  guitest::PumpPending();
  CloseFrame(frame);
  saved = shell::LoadWindowGeometry(file);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->rect, moved);
  EXPECT_FALSE(saved->maximized);

  // A remembered place on no display is not used: the window starts as at the first start.
  ASSERT_TRUE(shell::SaveWindowGeometry(file, {wxRect(-9000, -9000, 1000, 700), false}));
  frame = shell::StartVelcon({});
  guitest::PumpPending();
  EXPECT_EQ(frame->GetSize(), fitting);
  CloseFrame(frame);
  // Nothing of the window's state went to the working directory.
  EXPECT_FALSE(wxFileExists(shell::kWindowGeometryFile));
}

TEST_F(WindowGeometryTest, AFileThatDescribesNoWindowIsIgnored) {
  const std::string file = work_.Path() + "/geometry.txt";
  for (const char* text : {"", "1 2 3", "10 10 50 50 0", "0 0 800 600 2", "0 0 800 600 0 x",
                           "0 0 99999 600 0", "a b c d e"}) {
    SCOPED_TRACE(text);
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_FALSE(shell::LoadWindowGeometry(file).has_value());
  }
  EXPECT_FALSE(shell::LoadWindowGeometry(work_.Path() + "/missing.txt").has_value());
  ASSERT_TRUE(shell::SaveWindowGeometry(file, {wxRect(-20, 30, 900, 640), true}));
  const auto loaded = shell::LoadWindowGeometry(file);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->rect, wxRect(-20, 30, 900, 640));
  EXPECT_TRUE(loaded->maximized);
}

}  // namespace
