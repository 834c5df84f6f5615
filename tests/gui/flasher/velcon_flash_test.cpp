// Velcon's Flash firmware command end to end: with a device connected, Velcon lets go of it,
// runs the real Burnwell as a program of its own, waits for it, and connects again.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/timer.h>

#include "forms/config_form_view.h"
#include "shell/device_select_dlg.h"
#include "shell/main_frame.h"
#include "shell/velcon_session.h"
#include "support/gui/device_dialog.h"
#include "support/gui/gui_test.h"
#include "support/gui/message_recorder.h"
#include "support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using Dlg = shell::CDeviceSelectDlg;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The child of this process running `name`, or -1.
pid_t ChildNamed(const std::string& name) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string stat = ReadText(entry.path() / "stat");
    // "pid (comm) state ppid ..."; comm may hold spaces, so look from the last ')'.
    const size_t open = stat.find('(');
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    if (stat.substr(open + 1, close - open - 1) != name) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid()) return static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
  }
  return -1;
}

// Whether the process has its own handler for SIGTERM yet (it is far enough into its start).
bool HandlesTerm(pid_t pid) {
  std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  }
  return false;
}

TEST(VelconFlashFirmware, DisconnectsRunsBurnwellAndReconnects) {
  // A failed wx assertion fails the test rather than waiting in the toolkit's modal report.
  wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                        const wxString& msg) {
    ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " (" << file.utf8_string() << ":"
                  << line << ") " << msg.utf8_string();
  });
  guitest::ScopedWorkDir work;
  const fs::path dir = work.Path();
  const std::string comDir = (dir / "com").string();
  ::mkdir(comDir.c_str(), 0700);
  ::setenv("VELCON_COM_DIR", comDir.c_str(), 1);
  const std::string record = (dir / "record.txt").string();
  testsupport::SimProcess sim;
  ASSERT_TRUE(sim.Start({"--link", comDir + "/com3", "--record", record}));

  // Burnwell beside "our" program, with its library: its settings file stays in this folder.
  const fs::path bin = guitest::BinDir();
  fs::copy_file(bin / "Burnwell", dir / "Burnwell");
  for (const auto& entry : fs::directory_iterator(bin)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("libxpipe_op.so", 0) == 0) fs::copy_file(entry.path(), dir / name);
  }

  auto* frame = new shell::CMainFrame(std::make_unique<shell::CVelconSession>(0));
  frame->SetFlasherPath((dir / "Burnwell").string());
  frame->SetSize(1000, 700);
  frame->Show();
  guitest::MessageRecorder messages;
  guitest::WhenModal(guitest::ChooseCom3);
  frame->OnConnect();
  ASSERT_TRUE(guitest::PumpUntil([&] { return !frame->View()->Reading(); }, 20000));
  ASSERT_TRUE(frame->View()->Connected());
  const size_t probesBefore = ReadText(record).size();

  // While Velcon waits for it, watch for Burnwell; once it is up, close it as its user would.
  pid_t burnwell = -1;
  bool velconLetGo = false;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (burnwell < 0) burnwell = ChildNamed("Burnwell");
    if (burnwell < 0 || !HandlesTerm(burnwell)) return;
    velconLetGo = !frame->View()->Connected();
    guitest::Screenshot(frame, "velcon-waits-for-burnwell");
    ::kill(burnwell, SIGTERM);
    watch.Stop();
  });
  watch.Start(50);
  guitest::WhenModal(
      guitest::ChooseCom3);  // the reconnection shows the Device Selection dialog again
  frame->OnFlashFirmware();
  watch.Stop();

  EXPECT_GT(burnwell, 0) << "Burnwell was not started as a process of its own";
  EXPECT_TRUE(velconLetGo) << "the device was still connected while Burnwell ran";
  EXPECT_TRUE(messages.Messages().empty());
  ASSERT_TRUE(guitest::PumpUntil([&] { return !frame->View()->Reading(); }, 20000));
  EXPECT_TRUE(frame->View()->Connected());
  EXPECT_GT(ReadText(record).size(), probesBefore);  // the device was talked to again

  frame->Destroy();
  guitest::PumpPending();
  ::unsetenv("VELCON_COM_DIR");
}

}  // namespace
