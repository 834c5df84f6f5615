// What Burnwell's window costs while it flashes: the window (its 10 ms timer) and the worker run
// a whole packet upgrade of an application image against scanner-sim on a pseudo-terminal, and
// the process's CPU time is compared with the wall time. Then the idle window is watched for a
// few seconds: with no upgrade running it should use no CPU at all.
//
//   DISPLAY=... bench_burnwell_window [IMAGE_KB]      (default 512)
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "flasher/gui/burnwell_dlg.h"
#include "flasher/gui/control_ids.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/sim_process.h"

namespace {

namespace fs = std::filesystem;

bool PumpUntil(const std::function<bool()>& done, uint64_t limitMs) {
  const uint64_t until = platform::MonotonicMs() + limitMs;
  while (!done()) {
    if (platform::MonotonicMs() > until) return false;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    loop->DispatchTimeout(10);
    wxTheApp->ProcessPendingEvents();
    loop->ProcessIdle();
  }
  return true;
}

struct Sample {
  uint64_t wallMs;
  uint64_t cpuUs;
};
Sample Measure(const std::function<void()>& run) {
  const uint64_t wall = platform::MonotonicMs();
  const uint64_t cpu = platform::ProcessCpuMicros();
  run();
  return {platform::MonotonicMs() - wall, platform::ProcessCpuMicros() - cpu};
}

int Bench(size_t imageKb) {
  const fs::path dir = fs::temp_directory_path() / ("burnwell-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "com");
  ::setenv("VELCON_COM_DIR", (dir / "com").c_str(), 1);

  testsupport::SimProcess sim;
  const std::string link = (dir / "com" / "com3").string();
  if (!sim.Start({"--link", link, "--engine", "TK5182"})) {
    std::fprintf(stderr, "scanner-sim did not start\n");
    return 1;
  }

  // An application image of the packet-upgrade engines: "UEXE", then data.
  std::vector<char> image(imageKb * 1024, '\x5a');
  image[0] = 'U', image[1] = 'E', image[2] = 'X', image[3] = 'E';
  const std::string imagePath = (dir / "app.ue").string();
  std::ofstream(imagePath, std::ios::binary).write(image.data(), std::streamsize(image.size()));

  flasher::gui::BurnwellPaths paths;
  paths.settingsFile = (dir / "vKitUpgrade_cfg.ini").string();
  paths.logFile = (dir / "UpgradeLog.log").string();
  paths.unpackDir = (dir / "vKit").string();
  flasher::UpgradeSettings settings;
  settings.port = 3;
  settings.baud = 115200;
  settings.hardwareName = "TK5182";
  settings.firmwareFile = imagePath;
  flasher::SaveSettings(paths.settingsFile, settings);

  auto* dialog = new flasher::gui::CBurnwellDlg(nullptr, false, paths);
  dialog->Show();
  int result = 1;
  if (PumpUntil([&] { return dialog->IsStartedUp() && !dialog->IsProbing(); }, 20000)) {
    auto* flash = dynamic_cast<wxButton*>(dialog->FindWindow(flasher::gui::kIdFlash));
    wxCommandEvent press(wxEVT_BUTTON, flasher::gui::kIdFlash);
    press.SetEventObject(flash);
    const Sample flashing = Measure([&] {
      flash->GetEventHandler()->ProcessEvent(press);
      PumpUntil([&] { return !dialog->IsRunning(); }, 600000);
    });
    // Idle: only what the window and the toolkit ask for wake the loop (no polling here). For
    // its first seconds after a change GTK blinks the text cursor; after its blink time-out
    // (10 s) nothing should wake the window at all.
    auto idleFor = [](uint64_t ms) {
      return Measure([ms] {
        const uint64_t end = platform::MonotonicMs() + ms;
        for (uint64_t now = platform::MonotonicMs(); now < end; now = platform::MonotonicMs())
          wxEventLoopBase::GetActive()->DispatchTimeout(static_cast<unsigned long>(end - now));
      });
    };
    const Sample blinking = idleFor(3000);
    idleFor(9000);
    const Sample idle = idleFor(3000);
    std::printf("flash of a %zu KB application image (packet upgrade over a pseudo-terminal)\n",
                imageKb);
    std::printf("  result %d, %.2f s, %.0f KB/s\n", dialog->LastResult(), flashing.wallMs / 1000.0,
                flashing.wallMs ? imageKb * 1000.0 / double(flashing.wallMs) : 0.0);
    std::printf("  process CPU %.2f s (%.0f%% of one core: window with its 10 ms timer + worker)\n",
                flashing.cpuUs / 1e6,
                flashing.wallMs ? flashing.cpuUs / 10.0 / flashing.wallMs : 0);
    std::printf("idle window, first %.1f s (cursor blinking): CPU %.1f ms\n",
                blinking.wallMs / 1000.0, blinking.cpuUs / 1000.0);
    std::printf("idle window, %.1f s after 12 s: CPU %.1f ms\n", idle.wallMs / 1000.0,
                idle.cpuUs / 1000.0);
    result = dialog->LastResult() == 0 ? 0 : 1;
  } else {
    std::fprintf(stderr, "the window did not start up\n");
  }
  dialog->Destroy();
  PumpUntil([] { return false; }, 100);
  sim.Stop();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t imageKb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 512;
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "cannot start the window system (is DISPLAY set?)\n");
    return 1;
  }
  delete wxLog::SetActiveTarget(new wxLogStderr(stderr));
  int result = 1;
  {
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    result = Bench(imageKb > 0 ? imageKb : 512);
  }
  wxEntryCleanup();
  platform::RemovePrivateTempDir();
  return result;
}
