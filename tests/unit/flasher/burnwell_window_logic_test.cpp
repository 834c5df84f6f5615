// The logic Burnwell's window follows, without a display: language, ports, what a probe learns
// from the device's text, the guidance lines and the progress shown from the upgrade's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flasher/device_probe.h"
#include "flasher/gui/guidance.h"
#include "flasher/gui/language.h"
#include "flasher/gui/port_choice.h"
#include "flasher/gui/progress_display.h"
#include "flasher/gui/window_texts.h"
#include "flasher/messages.h"
#include "flasher/upgrade_texts.h"

namespace flasher::gui {
namespace {

// The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES, LANG.
// Only "zh_CN", alone or followed by '.', counts, so "zh_CNX" and "zh_TW" do not. All three null
// gives false.
TEST(BurnwellLanguage, FirstSetVariableDecides) {
  struct Case {
    const char *all, *messages, *lang;
    bool chinese;
  } cases[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", true},
      {nullptr, nullptr, "zh_CN", true},
      {nullptr, nullptr, "zh_CN.GB2312", true},
      {nullptr, nullptr, "zh_TW.UTF-8", false},
      {nullptr, nullptr, "zh_CNX", false},
      {nullptr, nullptr, "en_US.UTF-8", false},
      {nullptr, nullptr, nullptr, false},
      {"", "", "zh_CN.UTF-8", true},                  // empty variables do not count
      {"C", nullptr, "zh_CN.UTF-8", false},           // LC_ALL wins over LANG
      {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", true},  // LC_MESSAGES wins over LANG
      {"en_GB.UTF-8", "zh_CN.UTF-8", nullptr, false},
  };
  for (const auto& c : cases) {
    // Null variables print as "-" in the failure message.
    EXPECT_EQ(IsSimplifiedChinese(c.all, c.messages, c.lang), c.chinese)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

// Entries starting "USB" map to port 0, and "COM" followed only by digits maps to that number from
// 1 to 256. Anything else is -1. EntryForPort gives the index of a port's entry, or -1 when there
// is none.
TEST(BurnwellPorts, EntryTextGivesThePort) {
  struct Case {
    const char* entry;
    int port;
  } cases[] = {{"USB1.1", 0}, {"USB", 0},    {"COM1", 1},    {"COM12", 12}, {"COM256", 256},
               {"COM", -1},   {"COM3a", -1}, {"COM999", -1}, {"LPT1", -1},  {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(PortFromEntry(c.entry), c.port) << c.entry;
  const std::vector<std::string> entries = {"COM1", "COM3", "USB1.1"};
  EXPECT_EQ(EntryForPort(entries, 3), 1);
  EXPECT_EQ(EntryForPort(entries, 0), 2);
  EXPECT_EQ(EntryForPort(entries, 2), -1);
}

TEST(BurnwellProbe, DeviceTextIdentifiesTheEngine) {
  // The same outcome is reused across calls. The "OK" case expects the engine emptied, so each
  // call replaces the previous result.
  ProbeOutcome o;
  // For a long text, the engine is its first word and info is the whole text. The second argument
  // does not replace that engine.
  InterpretDeviceInformation("TK5182 Imager Tarn-III V3.2 Build 20100601", "TK3914", &o);
  EXPECT_TRUE(o.identified);
  EXPECT_EQ(o.engine, "TK5182");
  EXPECT_EQ(o.info, "TK5182 Imager Tarn-III V3.2 Build 20100601");

  // A short version text: the digits at 9..11 tell the hardware; families 0 and 1 identify.
  InterpretDeviceInformation("TK3914 V2010", "", &o);
  // A short text has a hardware line appended after CR LF, built from its engine name.
  EXPECT_TRUE(o.identified);
  EXPECT_TRUE(o.olderHardware);
  EXPECT_EQ(o.info, "TK3914 V2010\r\nHareware TK3914:RC3914+NV5566");
  InterpretDeviceInformation("TK7250 V2020", "", &o);
  EXPECT_TRUE(o.identified);
  EXPECT_FALSE(o.olderHardware);
  EXPECT_EQ(o.info, "TK7250 V2020\r\nHareware TK7250:RC7250+NV5566");

  // Short texts of the other families, and texts too short to mean anything, identify nothing.
  InterpretDeviceInformation("TK3705 V3.05", "", &o);
  EXPECT_FALSE(o.identified);
  EXPECT_EQ(o.engine, "TK3705");
  InterpretDeviceInformation("OK", "TK3914", &o);
  EXPECT_FALSE(o.identified);
  EXPECT_TRUE(o.engine.empty());
}

// The guidance cases, each checked in both languages.
TEST(BurnwellGuidance, LinesForEachCase) {
  // A case's expected messages, joined in order, plus the three flags the guidance should set.
  struct Case {
    const char* name;
    GuidanceInput in;
    std::vector<Msg> lines;
    bool bulk, appKernel, flash;
  };
  GuidanceInput base;
  base.engine = "TK5182";
  // Each case copies base, so it starts from engine "TK5182" with every other field at its
  // default, and changes only what its lambda sets.
  auto with = [&](auto change) {
    GuidanceInput in = base;
    change(in);
    return in;
  };
  const Case cases[] = {
      {"no file",
       base,
       {Msg::NotConnected, Msg::SelectAppOrKernel, Msg::LoadFirmware},
       false,
       true,
       false},
      {"kit for another engine",
       with([](GuidanceInput& in) {
         in.deviceIdentified = true;
         in.firmware = FirmwareKind::Kit;
       }),
       {Msg::Connected, Msg::KitEngineMismatch},
       false,
       false,
       false},
      {"fitting kit, device found",
       with([](GuidanceInput& in) {
         in.deviceIdentified = true;
         in.firmware = FirmwareKind::Kit;
         in.kitFitsEngine = true;
       }),
       {Msg::Connected, Msg::ReadyToFlash},
       false,
       true,
       true},
      {"plain image, first word matches twice",
       with([](GuidanceInput& in) {
         // A first-word check of 1 gives both the mismatch line and ReadyToFlash, and flashing
         // stays enabled.
         in.engine = "JT655";
         in.firmware = FirmwareKind::PlainImage;
         in.firstWordCheck = 1;
       }),
       {Msg::NotConnected, Msg::SelectAppOrKernel, Msg::ImageEngineMismatch, Msg::ReadyToFlash,
        Msg::ConnectWhenProbing},
       false,
       true,
       true},
      {"plain image for another engine",
       with([](GuidanceInput& in) {
         in.firmware = FirmwareKind::PlainImage;
         in.firstWordCheck = -1;
       }),
       {Msg::NotConnected, Msg::SelectAppOrKernel, Msg::ImageEngineMismatch},
       false,
       true,
       false},
      {"family 2 on a serial port",
       with([](GuidanceInput& in) {
         in.engine = "TK3705";
         in.port = 3;
         in.firmware = FirmwareKind::PlainImage;
         in.firstWordCheck = 0;
       }),
       {Msg::NotConnected, Msg::CheckBulkToSerial, Msg::ReadyToFlash, Msg::ConnectWhenProbing},
       true,
       false,
       true},
      {"family 2 on the data pipe",
       with([](GuidanceInput& in) {
         in.engine = "TK3705";
         in.port = 0;
       }),
       {Msg::NotConnected, Msg::LoadFirmware},
       false,
       false,
       false},
      {"damaged kit",
       with([](GuidanceInput& in) {
         in.firmware = FirmwareKind::DamagedKit;
         in.kitFitsEngine = true;
       }),
       {Msg::NotConnected, Msg::KitCrcMismatch},
       false,
       true,
       false},
      {"kit that could not be unpacked",
       with([](GuidanceInput& in) { in.firmware = FirmwareKind::UnpackedPart; }),
       {Msg::NotConnected, Msg::KitUnpackFailed},
       false,
       true,
       false},
      {"boot loader, engine unknown: nothing is guessed",
       with([](GuidanceInput& in) {
         // With the engine unknown, even a fitting kit leaves flashing off, and the user is asked
         // to choose a product.
         in.bootLoader = true;
         in.engineKnown = false;
         in.firmware = FirmwareKind::Kit;
         in.kitFitsEngine = true;
       }),
       {Msg::BootLoaderWaiting, Msg::ChooseProductForBootLoader},
       false,
       false,
       false},
      {"boot loader, engine from the record",
       with([](GuidanceInput& in) {
         in.bootLoader = true;
         in.firmware = FirmwareKind::Kit;
         in.kitFitsEngine = true;
       }),
       {Msg::BootLoaderWaiting, Msg::ContinueUpgrade},
       false,
       true,
       true},
      {"boot loader, a kit for another engine",
       with([](GuidanceInput& in) {
         in.bootLoader = true;
         in.firmware = FirmwareKind::Kit;
       }),
       {Msg::BootLoaderWaiting, Msg::KitEngineMismatch},
       false,
       false,
       false},
  };
  // Each case runs in both languages. The expected text is built from MessageText in that
  // language, so the test fixes only which messages appear and their order.
  for (const auto& c : cases) {
    for (bool chinese : {false, true}) {
      GuidanceInput in = c.in;
      in.chinese = chinese;
      std::string expected;
      for (Msg m : c.lines) expected += MessageText(m, chinese);
      const Guidance g = MakeGuidance(in);
      EXPECT_EQ(g.text, expected) << c.name << (chinese ? " (Chinese)" : "");
      EXPECT_EQ(g.showBulkToSerial, c.bulk) << c.name;
      EXPECT_EQ(g.showApplicationKernel, c.appKernel) << c.name;
      EXPECT_EQ(g.flashEnabled, c.flash) << c.name;
    }
  }
}

// Feeds a sequence of (state, part) ticks and collects what the window would show.
struct Shown {
  std::string text;
  std::vector<int> stopEnabled;  // per tick
  int progress = -1;
};
// Every tick gets the same sent and length. A tick's progress of -1 means it reported none, so the
// last non-negative value is kept.
Shown Play(ProgressDisplay& d, const std::vector<std::pair<int, int>>& ticks, int sent = 0,
           int length = 0) {
  Shown s;
  for (auto [state, part] : ticks) {
    const ProgressTick t = d.Tick(state, part, sent, length);
    s.text += t.append;
    s.stopEnabled.push_back(t.stopButtonEnabled);
    if (t.progress >= 0) s.progress = t.progress;
  }
  return s;
}

// Finishing part 0 adds ResultNextPart, and the repeated finished tick for part 1 adds nothing.
// Connecting for part 1 then shows NextBlockProbing instead of Probing. The finished ticks carry
// -1 for the stop button.
TEST(BurnwellProgress, TwoPartsShowTheCurrentBlockBetweenThem) {
  ProgressDisplay d;
  d.Begin(/*identified=*/true, /*chinese=*/false, /*parts=*/2);
  const Shown s = Play(d, {{kStateConnecting, 0},
                           {kStateSending, 0},
                           {kStateDeviceBusy, 0},
                           {kStateFinished, 0},
                           {kStateFinished, 1},  // the next part has not begun yet
                           {kStateConnecting, 1},
                           {kStateSending, 1},
                           {kStateDeviceBusy, 1},
                           {kStateFinished, 1}});
  const std::string expected =
      std::string(MessageText(Msg::Probing, false)) + MessageText(Msg::SendingData, false) +
      MessageText(Msg::SystemConfig, false) + MessageText(Msg::ResultNextPart, false) +
      MessageText(Msg::NextBlockProbing, false) + MessageText(Msg::SendingData, false) +
      MessageText(Msg::SystemConfig, false);
  EXPECT_EQ(s.text, expected);
  // STOP is refused exactly while the device programs its flash.
  EXPECT_EQ(s.stopEnabled, (std::vector<int>{1, 1, 0, -1, -1, 1, 1, 0, -1}));
}

// An unidentified device starts with ConnectAndProbe. Finishing part 0 after only sending adds no
// result line.
TEST(BurnwellProgress, FailedFirstPartShowsNoBlockSuccess) {
  ProgressDisplay d;
  d.Begin(false, true, 2);
  const Shown s = Play(d, {{kStateConnecting, 0}, {kStateSending, 0}, {kStateFinished, 0}});
  EXPECT_EQ(s.text, std::string(MessageText(Msg::ConnectAndProbe, true)) +
                        MessageText(Msg::SendingData, true));
}

// The same display is reused across the Play calls below. 250 of 1000 sent gives 25, a length of 0
// gives 0, and a busy device gives 100.
TEST(BurnwellProgress, PercentAndDots) {
  ProgressDisplay d;
  d.Begin(true, false, 1);
  EXPECT_EQ(Play(d, {{kStateSending, 0}}, 250, 1000).progress, 25);
  EXPECT_EQ(Play(d, {{kStateSending, 0}}, 0, 0).progress, 0);
  EXPECT_EQ(Play(d, {{kStateDeviceBusy, 0}}).progress, 100);
  // After the phase's first line, one dot about every 120 ticks while the device is busy.
  std::vector<std::pair<int, int>> busy(ProgressDisplay::kBusyDotTicks * 2, {kStateDeviceBusy, 0});
  EXPECT_EQ(Play(d, busy).text, "..");
}

TEST(BurnwellTexts, TitleAndPanelLineEnds) {
  // Only the title's fixed start and its closing ')' are checked; the text between them is not
  // pinned.
  EXPECT_EQ(WindowTitle().rfind("vKit: Burnwell (ver2.3 Release ", 0), 0u);
  EXPECT_EQ(WindowTitle().back(), ')');
  // CR LF pairs and lone CRs both become LF.
  EXPECT_EQ(PanelText("a\r\nb\rc\n"), "a\nb\nc\n");
}

}  // namespace
}  // namespace flasher::gui
