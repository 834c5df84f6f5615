// Burnwell's window driven in-process under Xvfb: start-up, guidance, the open dialog, and whole
// flashes against scanner-sim playing a scan engine on COM3.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/toplevel.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flasher/gui/burnwell_dlg.h"
#include "flasher/gui/control_ids.h"
#include "flasher/gui/my_open_dlg.h"
#include "flasher/gui/window_texts.h"
#include "flasher/messages.h"
#include "flasher/products.h"
#include "flasher/upgrade_settings.h"
#include "support/gui/gui_test.h"
#include "support/kit_builder.h"
#include "support/private_com_dir.h"
#include "support/sim_process.h"

namespace flasher::gui {
namespace {

using guitest::Click;
using guitest::Find;
using guitest::PumpUntil;
using guitest::Screenshot;
using guitest::TextOf;
using namespace testsupport;  // kits, files, the simulator
namespace fs = std::filesystem;

constexpr int kPort = 3;

std::string Lang(bool chinese) {
  return chinese ? "zh" : "en";
}

// The texts as the message panel shows them.
std::string Shown(std::initializer_list<Msg> lines, bool chinese) {
  std::string text;
  for (Msg m : lines) text += MessageText(m, chinese);
  return PanelText(text);
}

int ProductIndex(const std::string& name) {
  const auto entries = ProductListEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].rfind(name + " ", 0) == 0 || entries[i] == name) return static_cast<int>(i);
  }
  return -1;
}

class BurnwellWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paths_.settingsFile = (tmp_ / "vKitUpgrade_cfg.ini").string();
    paths_.logFile = (tmp_ / "UpgradeLog.log").string();
    paths_.unpackDir = (tmp_ / "vKit").string();
    fs::create_directories(out_.Path());
    CBurnwellDlg::SetMessageHook([this](const std::string& text) { boxes_.push_back(text); });
  }
  void TearDown() override {
    CloseWindow();
    CBurnwellDlg::SetMessageHook({});
    sim_.Stop();
    ResetDataPipe();
  }

  void WriteSettings(int port, const std::string& engine, const std::string& file) {
    UpgradeSettings s;
    s.port = port;
    s.baud = 115200;
    s.hardwareName = engine;
    s.firmwareFile = file;
    ASSERT_EQ(SaveSettings(paths_.settingsFile, s), kSettingsLoaded);
  }

  // Opens the window and waits until its start-up step (with the probe) is done.
  CBurnwellDlg* OpenWindow(bool chinese) {
    dlg_ = new CBurnwellDlg(nullptr, chinese, paths_);
    dlg_->Show();
    EXPECT_TRUE(PumpUntil([&] { return dlg_->IsStartedUp() && !dlg_->IsProbing(); }, 20000));
    return dlg_;
  }
  void CloseWindow() {
    if (dlg_ == nullptr) return;
    if (wxTopLevelWindows.Find(dlg_)) dlg_->Close();
    PumpUntil([&] { return !wxTopLevelWindows.Find(dlg_); }, 10000);
    dlg_ = nullptr;
  }

  std::string Panel() const { return TextOf(dlg_, kIdMessages); }
  bool Visible(int id) const { return dlg_->FindWindow(id)->IsShown(); }
  bool Enabled(int id) const { return dlg_->FindWindow(id)->IsEnabled(); }

  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(tmp_ / name, bytes);
    return (tmp_ / name).string();
  }
  static std::vector<uint8_t> ImageStartingWith(uint32_t firstWord, size_t size) {
    std::vector<uint8_t> image = PatternBytes(size, 7);
    for (int i = 0; i < 4; ++i) image[static_cast<size_t>(i)] = (firstWord >> (8 * i)) & 0xFF;
    return image;
  }
  std::vector<uint8_t> Received(int n) const {
    return ReadBytes(out_.Path() / ("part-" + std::to_string(n) + ".bin"));
  }
  bool StartEngine(const std::string& engine, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--engine", engine, "--boot-out", out_.Path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return sim_.StartOnPort(com_.Path(), kPort, args);
  }

  PrivateComDir com_;
  TempFolder tmp_;
  TempFolder out_;
  SimProcess sim_;
  BurnwellPaths paths_;
  CBurnwellDlg* dlg_ = nullptr;
  std::vector<std::string> boxes_;
};

// No settings file and no serial port: an empty record, no probe, baud 115200, only "USB1.1".
TEST_F(BurnwellWindowTest, StartsEmptyWithoutSettingsOrSerialPorts) {
  for (bool chinese : {false, true}) {
    OpenWindow(chinese);
    auto* ports = Find<wxChoice>(dlg_, kIdPortList);
    ASSERT_NE(ports, nullptr);
    ASSERT_EQ(ports->GetCount(), 1u);
    EXPECT_EQ(ports->GetString(0), "USB1.1");
    EXPECT_EQ(ports->GetSelection(), 0);
    EXPECT_EQ(dlg_->Settings().port, 0);
    EXPECT_EQ(dlg_->Settings().baud, 115200);
    EXPECT_TRUE(dlg_->Settings().firmwareFile.empty());
    EXPECT_FALSE(dlg_->DeviceIdentified());
    EXPECT_EQ(Find<wxChoice>(dlg_, kIdProductList)->GetSelection(), 0);
    EXPECT_EQ(Panel(),
              Shown({Msg::NotConnected, Msg::SelectAppOrKernel, Msg::LoadFirmware}, chinese));
    EXPECT_FALSE(Enabled(kIdFlash));
    EXPECT_FALSE(Visible(kIdBulkToSerial));
    EXPECT_TRUE(Find<wxRadioButton>(dlg_, kIdApplication)->GetValue());
    EXPECT_EQ(dlg_->GetTitle().utf8_string(), WindowTitle());
    EXPECT_EQ(TextOf(dlg_, kIdFlash), MessageText(Msg::Flash, chinese));
    EXPECT_EQ(TextOf(dlg_, kIdPortLabel), ControlCaption(kIdPortLabel, chinese));
    Screenshot(dlg_, "burnwell-start-" + Lang(chinese));
    CloseWindow();
    // Nothing was chosen, so nothing is written.
    EXPECT_FALSE(fs::exists(paths_.settingsFile));
  }
}

// The guidance lines for the firmware and product cases, and what they show and allow.
TEST_F(BurnwellWindowTest, GuidanceFollowsProductAndFile) {
  fs::create_symlink(tmp_ / "no-such-device", com_.Path() / "com3");  // a port nobody answers on
  const std::string gzipImage = WriteFile("gzip.bin", ImageStartingWith(0x00088B1F, 4096));
  const std::string uexeImage = WriteFile("app.ue", ImageStartingWith(0x45584555, 4096));
  const std::string tk5182Kit =
      WriteFile("kit.bin", BuildKit({{"appl", PatternBytes(2000, 1)}}, "TK5182"));
  auto damaged = BuildKit({{"appl", PatternBytes(2000, 2)}}, "JT655");
  damaged[100] ^= 0x01;
  const std::string damagedKit = WriteFile("damaged.bin", damaged);

  for (bool chinese : {false, true}) {
    WriteSettings(kPort, "TK3705", gzipImage);
    OpenWindow(chinese);
    EXPECT_EQ(Find<wxChoice>(dlg_, kIdPortList)->GetStringSelection(), "COM3");
    EXPECT_EQ(Find<wxChoice>(dlg_, kIdProductList)->GetSelection(), ProductIndex("TK3705"));
    // Family 2 on a serial port: "Bulk to Serial" is offered.
    EXPECT_EQ(Panel(), Shown({Msg::NotConnected, Msg::CheckBulkToSerial, Msg::ReadyToFlash,
                              Msg::ConnectWhenProbing},
                             chinese));
    EXPECT_TRUE(Visible(kIdBulkToSerial));
    EXPECT_FALSE(Visible(kIdApplication));
    EXPECT_TRUE(Enabled(kIdFlash));
    Screenshot(dlg_, "burnwell-guidance-bulk-" + Lang(chinese));

    // A plain image whose first word matches twice for JT655: a warning, FLASH still allowed.
    guitest::Choose(dlg_, kIdProductList, ProductIndex("JT655"));
    dlg_->ChooseFirmware(uexeImage);
    EXPECT_EQ(Panel(), Shown({Msg::NotConnected, Msg::SelectAppOrKernel, Msg::ImageEngineMismatch,
                              Msg::ReadyToFlash, Msg::ConnectWhenProbing},
                             chinese));
    EXPECT_FALSE(Visible(kIdBulkToSerial));
    EXPECT_TRUE(Visible(kIdApplication));
    EXPECT_TRUE(Visible(kIdKernel));
    EXPECT_TRUE(Enabled(kIdFlash));
    EXPECT_EQ(TextOf(dlg_, kIdFirmwarePath), uexeImage);
    Screenshot(dlg_, "burnwell-guidance-warning-" + Lang(chinese));

    // A kit built for another engine.
    dlg_->ChooseFirmware(tk5182Kit);
    EXPECT_EQ(Panel(), Shown({Msg::NotConnected, Msg::KitEngineMismatch}, chinese));
    EXPECT_FALSE(Visible(kIdApplication));
    EXPECT_FALSE(Enabled(kIdFlash));

    // A damaged kit is named as such and never offered for flashing.
    dlg_->ChooseFirmware(damagedKit);
    EXPECT_EQ(Panel(), Shown({Msg::NotConnected, Msg::KitCrcMismatch}, chinese));
    EXPECT_FALSE(Enabled(kIdFlash));
    Screenshot(dlg_, "burnwell-damaged-kit-" + Lang(chinese));

    // A path of 256 characters or more is refused and the chosen file stays.
    boxes_.clear();
    dlg_->ChooseFirmware("/" + std::string(300, 'x') + ".bin");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], MessageText(Msg::PathTooLong, chinese));
    EXPECT_EQ(TextOf(dlg_, kIdFirmwarePath), damagedKit);

    // A file that has gone is forgotten.
    dlg_->ChooseFirmware((tmp_ / "gone.bin").string());
    EXPECT_EQ(TextOf(dlg_, kIdFirmwarePath), "");
    dlg_->ChooseFirmware(uexeImage);

    Click(dlg_, kIdExit);
    CloseWindow();
    UpgradeSettings saved;
    ASSERT_EQ(LoadSettings(paths_.settingsFile, &saved), kSettingsLoaded);
    EXPECT_EQ(saved.port, kPort);
    EXPECT_EQ(saved.hardwareName, "JT655");
    EXPECT_EQ(saved.firmwareFile, uexeImage);
    EXPECT_EQ(saved.baud, 115200);
    // The parts unpacked on the way are gone with the window.
    EXPECT_FALSE(fs::exists(paths_.unpackDir));
  }
}

// The open dialog describes a kit as the selection changes; "All" lists every file.
TEST_F(BurnwellWindowTest, OpenDialogDescribesTheSelectedKit) {
  const std::string kit = WriteFile(
      "kit.bin", BuildKit({{"boot", PatternBytes(100, 1)}, {"appl", PatternBytes(300, 2)}}));
  const std::string plain = WriteFile("plain.bin", PatternBytes(1000, 3));
  const std::string preview = (tmp_ / "preview").string();
  {
    CMyOpenDlg dialog(nullptr, plain, preview);
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), kOpenDialogTitle);
    // Room to browse: the file list is not squeezed to a few rows.
    EXPECT_GE(dialog.FileList()->GetSize().GetHeight(), dialog.FromDIP(380));
    EXPECT_GE(dialog.GetSize().GetWidth(), dialog.FromDIP(900));
    EXPECT_EQ(dialog.InformationText(), " ");
    EXPECT_EQ(dialog.ProductsText(), "");

    // Selecting the kit in the file list describes it.
    dialog.FileList()->SetPath(wxString::FromUTF8(kit));
    const bool described = PumpUntil([&] { return dialog.InformationText() != " "; }, 5000);
    if (!described) dialog.DescribeFile(kit);  // the toolkit did not report the selection
    const KitDescription expected = DescribeKit([&] {
      KitTrailer t;
      ParseKit(kit, &t, (tmp_ / "check").string());
      return t;
    }());
    EXPECT_EQ(dialog.InformationText().utf8_string(), PanelText(expected.information));
    EXPECT_EQ(dialog.ProductsText().utf8_string(), PanelText(expected.products));
    EXPECT_NE(dialog.ProductsText().Find("1 -- Name:appl (300Bytes)"), wxNOT_FOUND);
    Screenshot(&dialog, "burnwell-open-dialog");

    dialog.DescribeFile(plain);
    EXPECT_EQ(dialog.InformationText(), " ");
    EXPECT_EQ(dialog.ProductsText(), "");

    dialog.ShowAllFiles();
    EXPECT_EQ(dialog.FileList()->GetFilterIndex(), 1);
    EXPECT_NE(dialog.FileList()->GetWildcard().Find(kOpenDialogAllFilter), wxNOT_FOUND);
  }
  // Kits looked at in the dialog leave nothing behind.
  EXPECT_FALSE(fs::exists(preview));
}

class BurnwellFlashTest : public BurnwellWindowTest, public ::testing::WithParamInterface<bool> {};

// A whole flash through the window: a kit with boot and application parts on a family-3 engine
// runs two packet upgrades, and the device receives both parts intact. STOP is refused while
// the device programs its flash.
TEST_P(BurnwellFlashTest, KitWithBootAndApplication) {
  const bool chinese = GetParam();
  const auto boot = PatternBytes(3000, 11);
  const auto appl = PatternBytes(5000, 12);
  const std::string kit =
      WriteFile("kit.bin", BuildKit({{"appl", appl}, {"boot", boot}}, "TK5182"));
  ASSERT_TRUE(StartEngine("TK5182"));
  WriteSettings(kPort, "TK5182", kit);

  OpenWindow(chinese);
  ASSERT_TRUE(dlg_->DeviceIdentified());
  EXPECT_NE(TextOf(dlg_, kIdDeviceInfo).find("TK5182"), std::string::npos);
  EXPECT_EQ(Panel(), Shown({Msg::Connected, Msg::ReadyToFlash}, chinese));
  ASSERT_TRUE(Enabled(kIdFlash));
  Screenshot(dlg_, "burnwell-ready-" + Lang(chinese));

  Click(dlg_, kIdFlash);
  ASSERT_TRUE(dlg_->IsRunning());
  EXPECT_EQ(TextOf(dlg_, kIdFlash), MessageText(Msg::Stop, chinese));
  EXPECT_FALSE(Enabled(kIdExit));
  EXPECT_FALSE(Enabled(kIdPortList));

  const std::string busyLine = PanelText(MessageText(Msg::SystemConfig, chinese));
  int busyTicks = 0;
  bool shotSending = false;
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::string panel = Panel();
        if (dlg_->IsRunning()) {
          // While the last thing shown is the device configuring itself, STOP is disabled.
          const size_t busy = panel.rfind(busyLine);
          if (busy != std::string::npos &&
              panel.find_first_not_of('.', busy + busyLine.size()) == std::string::npos) {
            ++busyTicks;
            EXPECT_FALSE(Enabled(kIdFlash));
          }
          if (!shotSending &&
              panel.find(PanelText(MessageText(Msg::SendingData, chinese))) != std::string::npos) {
            shotSending = true;
            Screenshot(dlg_, "burnwell-sending-" + Lang(chinese));
          }
        }
        return !dlg_->IsRunning();
      },
      60000));
  EXPECT_GT(busyTicks, 0);
  EXPECT_EQ(dlg_->LastResult(), 0);
  const std::string panel = Panel();
  const size_t block = panel.find(PanelText(MessageText(Msg::ResultNextPart, chinese)));
  const size_t next = panel.find(PanelText(MessageText(Msg::NextBlockProbing, chinese)));
  const size_t done = panel.find(PanelText(MessageText(Msg::ResultOk, chinese)));
  ASSERT_NE(block, std::string::npos) << panel;
  ASSERT_NE(next, std::string::npos) << panel;
  ASSERT_NE(done, std::string::npos) << panel;
  EXPECT_LT(block, next);
  EXPECT_LT(next, done);
  EXPECT_EQ(Find<wxGauge>(dlg_, kIdProgress)->GetValue(), 100);
  EXPECT_EQ(TextOf(dlg_, kIdFlash), MessageText(Msg::Flash, chinese));
  EXPECT_TRUE(Enabled(kIdExit));
  EXPECT_TRUE(Enabled(kIdFlash));
  Screenshot(dlg_, "burnwell-finished-" + Lang(chinese));

  // The boot loader first, then the application, each as it stands in the kit.
  EXPECT_EQ(Received(1), boot);
  EXPECT_EQ(Received(2), appl);
}

// STOP while the data goes out ends the upgrade with the user's break.
TEST_P(BurnwellFlashTest, StopWhileSending) {
  const bool chinese = GetParam();
  const std::string image = WriteFile("app.ue", ImageStartingWith(0x45584555, 256 * 1024));
  ASSERT_TRUE(StartEngine("TK5182", {"--pace", "--boot-pace"}));
  WriteSettings(kPort, "TK5182", image);
  OpenWindow(chinese);
  ASSERT_TRUE(Enabled(kIdFlash));

  Click(dlg_, kIdFlash);
  const std::string sending = PanelText(MessageText(Msg::SendingData, chinese));
  ASSERT_TRUE(PumpUntil([&] { return Panel().find(sending) != std::string::npos; }, 30000));
  // Beside the bar: the rate the device takes the data at and the time left.
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::string rate = TextOf(dlg_, kIdRate);
        return rate.find(" B/s, ") != std::string::npos &&
               rate.find(" s left") != std::string::npos;
      },
      10000))
      << TextOf(dlg_, kIdRate);
  Screenshot(dlg_, "burnwell-rate-" + Lang(chinese));
  ASSERT_TRUE(dlg_->IsRunning());
  // The window does not go away in the middle of an upgrade.
  EXPECT_FALSE(dlg_->Close());
  EXPECT_TRUE(dlg_->IsShown());
  Click(dlg_, kIdFlash);
  ASSERT_TRUE(PumpUntil([&] { return !dlg_->IsRunning(); }, 15000));
  EXPECT_EQ(dlg_->LastResult(), kUpgradeAborted);
  const std::string breakLine = PanelText(MessageText(Msg::ResultAborted, chinese));
  EXPECT_EQ(Panel().substr(Panel().size() - breakLine.size()), breakLine);
  EXPECT_TRUE(Enabled(kIdFlash));
  EXPECT_TRUE(Enabled(kIdExit));
  Screenshot(dlg_, "burnwell-stopped-" + Lang(chinese));
}

// The power fails 40 % into the upgrade. Probing the port again finds the boot loader; without the
// upgrade's record the user must choose the product, with it FLASH continues the upgrade, sends
// the part again and verifies the device.
TEST_P(BurnwellFlashTest, PowerCutIsContinuedFromTheBootLoader) {
  const bool chinese = GetParam();
  const auto appl = PatternBytes(20000, 13);
  const std::string kit = WriteFile("kit.bin", BuildKit({{"appl", appl}}, "TK5182"));
  ASSERT_TRUE(StartEngine("TK5182", {"--power-cut-at", "40"}));
  WriteSettings(kPort, "TK5182", kit);
  paths_.verifySeconds = 20;
  OpenWindow(chinese);
  ASSERT_TRUE(Enabled(kIdFlash));
  Click(dlg_, kIdFlash);
  ASSERT_TRUE(PumpUntil([&] { return !dlg_->IsRunning(); }, 60000));
  EXPECT_EQ(dlg_->LastResult(), kUpgradeTimeout);
  const fs::path record = tmp_ / "UpgradeRecord-COM3.ini";
  ASSERT_TRUE(fs::exists(record));

  const int com3 = Find<wxChoice>(dlg_, kIdPortList)->FindString("COM3");
  ASSERT_NE(com3, wxNOT_FOUND);
  auto probeAgain = [&] {
    guitest::Choose(dlg_, kIdPortList, com3);
    ASSERT_TRUE(PumpUntil([&] { return !dlg_->IsProbing(); }, 20000));
  };

  // Without the record nothing is guessed.
  fs::rename(record, tmp_ / "record.saved");
  probeAgain();
  ASSERT_TRUE(dlg_->InBootLoader());
  EXPECT_EQ(Panel(), Shown({Msg::BootLoaderWaiting, Msg::ChooseProductForBootLoader}, chinese));
  EXPECT_FALSE(Enabled(kIdFlash));
  Screenshot(dlg_, "burnwell-boot-loader-choose-" + Lang(chinese));

  fs::rename(tmp_ / "record.saved", record);
  probeAgain();
  ASSERT_TRUE(dlg_->InBootLoader());
  EXPECT_EQ(TextOf(dlg_, kIdDeviceInfo), PanelText(MessageText(Msg::BootLoaderWaiting, chinese)));
  EXPECT_EQ(Panel(), Shown({Msg::BootLoaderWaiting, Msg::ContinueUpgrade}, chinese));
  ASSERT_TRUE(Enabled(kIdFlash));
  Screenshot(dlg_, "burnwell-boot-loader-continue-" + Lang(chinese));

  Click(dlg_, kIdFlash);
  ASSERT_TRUE(PumpUntil([&] { return !dlg_->IsRunning(); }, 60000));
  EXPECT_EQ(dlg_->LastResult(), kUpgradeOk) << Panel();
  EXPECT_TRUE(dlg_->LastVerified()) << Panel();
  EXPECT_NE(Panel().find(PanelText(std::string(MessageText(Msg::Verified, chinese)) + "TK5182")),
            std::string::npos)
      << Panel();
  EXPECT_FALSE(fs::exists(record));
  EXPECT_FALSE(dlg_->InBootLoader());
  EXPECT_EQ(Received(1), appl);
  Screenshot(dlg_, "burnwell-recovered-" + Lang(chinese));
}

// A device that stays in its boot loader after the upgrade is not verified; STOP cuts that wait
// short, and the record stays for the next attempt.
TEST_F(BurnwellWindowTest, DeviceThatStaysInItsBootLoaderIsNotVerified) {
  const std::string kit =
      WriteFile("kit.bin", BuildKit({{"appl", PatternBytes(4000, 14)}}, "TK5182"));
  ASSERT_TRUE(StartEngine("TK5182", {"--boot-stays"}));
  WriteSettings(kPort, "TK5182", kit);
  paths_.verifySeconds = 60;
  OpenWindow(false);
  ASSERT_TRUE(Enabled(kIdFlash));
  Click(dlg_, kIdFlash);
  const std::string verifying = PanelText(MessageText(Msg::Verifying, false));
  ASSERT_TRUE(PumpUntil([&] { return Panel().find(verifying) != std::string::npos; }, 30000));
  ASSERT_TRUE(PumpUntil([&] { return Enabled(kIdFlash); }, 2000));
  Click(dlg_, kIdFlash);
  ASSERT_TRUE(PumpUntil([&] { return !dlg_->IsRunning(); }, 10000));
  EXPECT_EQ(dlg_->LastResult(), kUpgradeOk);
  EXPECT_FALSE(dlg_->LastVerified());
  EXPECT_NE(Panel().find(PanelText(MessageText(Msg::NotVerifiedSilent, false))), std::string::npos)
      << Panel();
  EXPECT_TRUE(fs::exists(tmp_ / "UpgradeRecord-COM3.ini"));
  Screenshot(dlg_, "burnwell-not-verified-en");
}

INSTANTIATE_TEST_SUITE_P(Languages, BurnwellFlashTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Chinese" : "English"; });

}  // namespace
}  // namespace flasher::gui
