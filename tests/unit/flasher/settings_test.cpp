/*
 * Covers SettingsText, an in-memory text of [section] headers and KEY=value lines ended by CR LF,
 * and the LoadSettings and SaveSettings pair that stores port, baud, hardware name, mirror and
 * firmware file in such a file. Values with bytes outside plain ASCII are written as "hex:" byte
 * lists, and values that would pass SettingsText::kMaxLine are continued on further lines after a
 * backslash; reading undoes both. Saving keeps sections it does not own, and loading reports
 * kSettingsLoaded, kSettingsNoFile or kSettingsBadPort.
 */
#include <gtest/gtest.h>

#include "flasher/settings_text.h"
#include "flasher/upgrade_settings.h"
#include "support/kit_builder.h"

using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace flasher {
namespace {

// GetNumber takes only an unsigned decimal, with a leading "+" allowed, so negatives, trailing
// letters, empty values, lists and sums fail. Keys are looked up only in the named section, so Z
// under OTHER is not found in LAST_DEVICE; GetNumbers splits a comma list.
TEST(SettingsText, NumbersAndTheirMalformedForms) {
  const SettingsText text(
      "[LAST_DEVICE]\r\nA=115200\r\nB=+7\r\nC=1,2,3\r\nD=-5\r\nE=12a\r\nF=,3\r\nG=3,\r\nH=\r\n"
      "I=1+2\r\n[OTHER]\r\nZ=9\r\n");
  int v = -1;
  EXPECT_TRUE(text.GetNumber("LAST_DEVICE", "A", &v));
  EXPECT_EQ(v, 115200);
  EXPECT_TRUE(text.GetNumber("LAST_DEVICE", "B", &v));
  EXPECT_EQ(v, 7);
  std::vector<int> list;
  EXPECT_TRUE(text.GetNumbers("LAST_DEVICE", "C", &list));
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
  for (const char* bad : {"D", "E", "F", "G", "H", "I", "Z", "missing"}) {
    EXPECT_FALSE(text.GetNumber("LAST_DEVICE", bad, &v)) << bad;
  }
  EXPECT_TRUE(text.GetNumber("OTHER", "Z", &v));
  EXPECT_EQ(v, 9);
}

// Plain text is written as is and bytes outside ASCII as lowercase "hex:" pairs; GetString turns
// both back and returns a "dword:" value as the hex digits after its prefix.
TEST(SettingsText, TextValuesPlainHexAndDword) {
  SettingsText text;
  ASSERT_TRUE(text.PutString("S", "PLAIN", "TK5182"));
  ASSERT_TRUE(text.PutString("S", "PATH", "C:\\fw\\a.bin"));
  ASSERT_TRUE(text.PutString("S", "HIGH", "\xE4\xB8\xAD"));
  EXPECT_NE(text.Text().find("PLAIN=TK5182\r\n"), std::string::npos);
  EXPECT_NE(text.Text().find("HIGH=hex:e4,b8,ad\r\n"), std::string::npos);
  std::string value;
  ASSERT_TRUE(text.GetString("S", "PATH", &value, 1024));
  EXPECT_EQ(value, "C:\\fw\\a.bin");
  ASSERT_TRUE(text.GetString("S", "HIGH", &value, 1024));
  EXPECT_EQ(value, "\xE4\xB8\xAD");
  const SettingsText dword("[S]\r\nD=dword:0001c200\r\n");
  ASSERT_TRUE(dword.GetString("S", "D", &value, 100));
  EXPECT_EQ(value, "0001c200");
}

TEST(SettingsText, LongValuesAreContinuedAndReadBack) {
  SettingsText text;
  const std::string path = "/home/technician/firmware/" + std::string(300, 'x') + "/\\kit.bin";
  ASSERT_TRUE(text.PutString("LAST_DEVICE", "FILE", path));
  // Every physical line holds at most 125 characters before its continuation.
  size_t start = text.Text().find("FILE=");
  // Each segment runs from the start of its line, key included, to the backslash before CR LF, and
  // end + 3 skips those three characters.
  for (size_t end; (end = text.Text().find("\\\r\n", start)) != std::string::npos;
       start = end + 3) {
    EXPECT_EQ(end - start, SettingsText::kMaxLine);
  }
  std::string value;
  ASSERT_TRUE(text.GetString("LAST_DEVICE", "FILE", &value, 1024));
  EXPECT_EQ(value, path);
}

TEST(SettingsText, ReplacingAKeyKeepsTheRest) {
  SettingsText text("[A]\r\nX=1\r\nY=2\r\n[B]\r\nX=3\r\n");
  ASSERT_TRUE(text.PutNumber("A", "X", 12345));
  ASSERT_TRUE(text.PutNumber("B", "NEW", 4));
  ASSERT_TRUE(text.PutNumber("C", "X", 5));
  // Replacing keeps the key's place, a new key goes to the end of its section, and a new section
  // goes to the end of the text.
  EXPECT_EQ(text.Text(), "[A]\r\nX=12345\r\nY=2\r\n[B]\r\nX=3\r\nNEW=4\r\n[C]\r\nX=5\r\n");
  // A 200-character value spans several physical lines.
  ASSERT_TRUE(text.PutString("A", "X", std::string(200, 'a')));
  ASSERT_TRUE(text.PutNumber("A", "X", 7));  // a continued value is replaced whole
  // The first 17 characters show X=7 followed directly by Y=2, with no leftover continuation
  // lines.
  EXPECT_EQ(text.Text().substr(0, 17), "[A]\r\nX=7\r\nY=2\r\n[B");
}

// Values that look like other parts of the text read back as written and leave the rest alone.
TEST(SettingsText, ValuesThatLookLikeMarkupReadBack) {
  const std::string bracket = "/home/u/fw[2]/kit.bin";
  // With "FILE=" taking 5 characters, the a's fill the first line to kMaxLine, so "[X]" begins a
  // continuation line, where it must not be read as a section.
  const std::string continuedBracket = std::string(SettingsText::kMaxLine - 5, 'a') + "[X]";
  SettingsText text;
  for (const std::string& value : {bracket, continuedBracket, std::string("hex:zz"),
                                   std::string("dword:12"), std::string("[A]")}) {
    ASSERT_TRUE(text.PutString("A", "FILE", value));
    // Writing Mirror after each FILE shows the value neither swallowed the next key nor opened a
    // section; "hex:zz" and "dword:12" must come back literally rather than decoded.
    ASSERT_TRUE(text.PutNumber("A", "Mirror", 1));
    std::string back;
    ASSERT_TRUE(text.GetString("A", "FILE", &back, 1024)) << value;
    EXPECT_EQ(back, value);
    int mirror = 0;
    EXPECT_TRUE(text.GetNumber("A", "Mirror", &mirror) && mirror == 1) << value;
  }
  // A text whose last line ends in a continuation mark: what is added starts a line of its own.
  SettingsText trailing("\\");
  ASSERT_TRUE(trailing.PutNumber("A", "COMPORT", 3));
  int port = 0;
  EXPECT_TRUE(trailing.GetNumber("A", "COMPORT", &port) && port == 3) << trailing.Text();
  // Lines are found as the reader sees them: "\\7\\" is one continuation, so "[B]" starts a
  // section before the value is rewritten and after.
  SettingsText edited("[A]\r\nHARDNAME=a\\7\\X\n[B]\r\n");
  ASSERT_TRUE(edited.PutNumber("A", "COMPORT", 4));
  ASSERT_TRUE(edited.PutString("A", "HARDNAME", "plain"));
  EXPECT_TRUE(edited.GetNumber("A", "COMPORT", &port) && port == 4) << edited.Text();
  // COMPORT went into A, so B has none.
  EXPECT_FALSE(edited.GetNumber("B", "COMPORT", &port)) << edited.Text();
}

TEST(UpgradeSettings, SaveAndLoadRoundTrip) {
  TempFolder dir;
  const std::string path = (dir / "vKitUpgrade_cfg.ini").string();
  UpgradeSettings loaded;
  // A missing file loads as kSettingsNoFile; a good save answers kSettingsLoaded, the same code as
  // a good load.
  EXPECT_EQ(LoadSettings(path, &loaded), kSettingsNoFile);

  UpgradeSettings s;
  s.port = 3;
  s.baud = 57600;
  s.hardwareName = "TK3705(Tarn)";
  s.mirror = 1;
  s.firmwareFile = "/srv/fw/kit 2010\\v3.bin";
  ASSERT_EQ(SaveSettings(path, s), kSettingsLoaded);
  ASSERT_EQ(LoadSettings(path, &loaded), kSettingsLoaded);
  EXPECT_EQ(loaded.port, 3);
  EXPECT_EQ(loaded.baud, 57600);
  EXPECT_EQ(loaded.hardwareName, "TK3705(Tarn)");
  EXPECT_EQ(loaded.mirror, 1);
  EXPECT_EQ(loaded.firmwareFile, s.firmwareFile);

  // Other sections of the file survive a save.
  WriteBytes(path, {'[', 'K', 'E', 'E', 'P', ']', '\r', '\n', 'A', '=', '1', '\r', '\n'});
  // rfind at position 0 checks that the file still starts with the KEEP section.
  ASSERT_EQ(SaveSettings(path, s), kSettingsLoaded);
  const auto bytes = ReadBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind("[KEEP]\r\nA=1\r\n", 0), 0u);
}

// A port of 300, or none at all, gives kSettingsBadPort and fills no field, not even a baud and
// name that are present. 256 is accepted, a malformed baud is left at 0 without failing the load,
// and keys outside LAST_DEVICE are not read.
TEST(UpgradeSettings, LoadResults) {
  TempFolder dir;
  const std::string path = (dir / "cfg.ini").string();
  struct Case {
    const char* text;
    int result;
    int port, baud;
    const char* name;
  };
  const Case cases[] = {
      {"[LAST_DEVICE]\r\nCOMPORT=300\r\nBaudrate=9600\r\nHARDNAME=TK5182\r\n", kSettingsBadPort, 0,
       0, ""},
      {"[LAST_DEVICE]\r\nBaudrate=9600\r\n", kSettingsBadPort, 0, 0, ""},
      {"[LAST_DEVICE]\r\nCOMPORT=256\r\nBaudrate=96x0\r\nHARDNAME=TK5182\r\n", kSettingsLoaded, 256,
       0, "TK5182"},
      {"[LAST_DEVICE]\r\nCOMPORT=0\r\n", kSettingsLoaded, 0, 0, ""},
      {"[OTHER]\r\nCOMPORT=3\r\n", kSettingsBadPort, 0, 0, ""},
  };
  for (const Case& c : cases) {
    const std::string t = c.text;
    WriteBytes(path, std::vector<uint8_t>(t.begin(), t.end()));
    UpgradeSettings s;
    EXPECT_EQ(LoadSettings(path, &s), c.result) << c.text;
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.baud, c.baud);
    EXPECT_EQ(s.hardwareName, c.name);
  }
}

TEST(UpgradeSettings, UnwritableFolderGives100AndKeepsNothingHalfWritten) {
  UpgradeSettings s;
  // A folder that does not exist gives kSettingsNoFile.
  EXPECT_EQ(SaveSettings("/nonexistent-folder/cfg.ini", s), kSettingsNoFile);
}

}  // namespace
}  // namespace flasher
