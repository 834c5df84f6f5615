#pragma once

// Velcon's main window against scanner-sim on COM3 of a private working folder: the base of the
// GUI tests that drive the whole window. The test makes frame_; it is destroyed after the test.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/toplevel.h>

#include "shell/main_frame.h"
#include "support/gui/gui_test.h"
#include "support/sim_process.h"

namespace guitest {

class MainFrameFixture : public testing::Test {
 protected:
  void SetUp() override {
    comDir_ = work_.Path() + "/com";
    record_ = work_.Path() + "/record.txt";
    ::mkdir(comDir_.c_str(), 0700);
    ::setenv("VELCON_COM_DIR", comDir_.c_str(), 1);
  }
  void TearDown() override {
    if (frame_) {
      wxWindow* frame = frame_;
      frame_->Destroy();
      PumpUntil([frame] { return !wxTopLevelWindows.Find(frame); }, 5000);
    }
    ::unsetenv("VELCON_COM_DIR");
  }

  // The simulator on COM3, recording what it receives in record_.
  void StartSim(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--link", comDir_ + "/com3", "--record", record_};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(sim_.Start(args));
  }

  ScopedWorkDir work_;
  std::string comDir_;
  std::string record_;
  testsupport::SimProcess sim_;
  shell::CMainFrame* frame_ = nullptr;
};

}  // namespace guitest
