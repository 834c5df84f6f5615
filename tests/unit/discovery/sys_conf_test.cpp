/*
 * Checks the settings-file line. The tests cover how its first fields restore the window's choice
 * indices and the USB-at-start flag, how the language index after the first colon is read, the
 * exact texts of the connection and language lines, and how the file is read (first 35 bytes
 * only), created and rewritten. RestoreTest runs once per RestoreCase, and each run is named by
 * the case's name field.
 */
#include "link/discovery/sys_conf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using discovery::ChoiceIndices;
using discovery::RememberedConnection;

// One head string and the choice indices and USB flag it should restore.
struct RestoreCase {
  const char* name;
  std::string head;
  ChoiceIndices expected;  // port, baud, data bits, stop bits, parity
  bool usbAtStart;
};

// Default-built indices, expected whenever a head is refused as a whole.
const ChoiceIndices kDefaults{};

class RestoreTest : public ::testing::TestWithParam<RestoreCase> {};

// RestoreConnection fills remembered from the head; each index is compared on its own so a failure
// names the field.
TEST_P(RestoreTest, RestoresRememberedSelections) {
  RememberedConnection remembered;
  discovery::RestoreConnection(GetParam().head, &remembered);
  EXPECT_EQ(remembered.choices.port, GetParam().expected.port);
  EXPECT_EQ(remembered.choices.baud, GetParam().expected.baud);
  EXPECT_EQ(remembered.choices.dataBits, GetParam().expected.dataBits);
  EXPECT_EQ(remembered.choices.stopBits, GetParam().expected.stopBits);
  EXPECT_EQ(remembered.choices.parity, GetParam().expected.parity);
  EXPECT_EQ(remembered.usbAtStart, GetParam().usbAtStart);
}

// In the expected indices, 0 marks auto. Bauds count from 115200 at 1 to 300 at 11, data bits 8 is
// 4 and 5 is 1, stop bits stay 1 or 2, and parity field 0..2 becomes 1..3. A port field of 1 gives
// entry 0 with usbAtStart set, and a port field of 2 gives entry 0.
INSTANTIATE_TEST_SUITE_P(
    SysConf, RestoreTest,
    ::testing::Values(
        // Port entry 1, "9600", "8", "1", "Even".
        RestoreCase{"rs232_9600_even", "0;9600;8;1;2;:0;", {1, 6, 4, 1, 3}, false},
        RestoreCase{"usb_com_port_fastest", "3;115200;7;2;1;:1;", {3, 1, 3, 2, 2}, false},
        RestoreCase{"data_pipe", "1;9600;8;1;0;:0;", {0, 6, 4, 1, 1}, true},
        RestoreCase{"not_connected_keeps_port", "2;300;5;1;0;:0;", {0, 11, 1, 1, 1}, false},
        RestoreCase{"zeros_select_auto", "2;0;0;0;0;", {0, 0, 0, 0, 1}, false},
        // The parity field starts after byte 35 and is never seen.
        RestoreCase{"only_35_bytes_read",
                    "0;9600;8;1;" + std::string(24, ' ') + "2;:1;",
                    {1, 6, 4, 1, 1},
                    false},
        RestoreCase{"no_semicolon", "0:9600:8:1:2", kDefaults, false},
        RestoreCase{"empty", "", kDefaults, false},
        RestoreCase{"bad_values", "7;12345;9;5;3;", kDefaults, false},
        RestoreCase{"not_numbers", "x;fast;;one;even;", kDefaults, false},
        RestoreCase{"language_only", "-1;-1;-1;-1;-1;:1;", kDefaults, false},
        RestoreCase{"missing_fields", "0;57600", {1, 2, 4, 1, 1}, false},
        RestoreCase{"blanks_and_trailing_text", " 0; 19200baud;8;2;1;", {1, 4, 4, 2, 2}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Only 0 or 1 counts. A 2, a missing colon, a non-digit, or a colon lying past the first 35 bytes
// all give 0.
TEST(SysConfLanguage, IndexAfterFirstColonIsZeroOrOne) {
  EXPECT_EQ(discovery::LanguageFromSysConf("0;9600;8;1;2;:1;"), 1);
  EXPECT_EQ(discovery::LanguageFromSysConf("-1;-1;-1;-1;-1;:0;"), 0);
  EXPECT_EQ(discovery::LanguageFromSysConf("0;9600;8;1;2;:2;"), 0);
  EXPECT_EQ(discovery::LanguageFromSysConf("0;9600;8;1;2;"), 0);
  EXPECT_EQ(discovery::LanguageFromSysConf(":x;"), 0);
  EXPECT_EQ(discovery::LanguageFromSysConf(std::string(35, ';') + ":1;"), 0);
}

// The line is port, baud, data bits, stop bits and parity, then ":" and the language. The
// LineInForce case shows its third value written as parity and its fourth as stop bits.
TEST(SysConfLines, ExactTexts) {
  EXPECT_EQ(discovery::ConnectionLine(3, 115200, 8, 2, 0, 1), "3;115200;8;2;0;:1;");
  devlink::LineInForce line{9600, 7, 2, 1};
  EXPECT_EQ(discovery::ConnectionLine(0, line, 0), "0;9600;7;1;2;:0;");
  // LanguageLine keeps the connection fields only when the head already has a ":" part. Otherwise
  // it writes -1 for all five.
  EXPECT_EQ(discovery::LanguageLine("", 1), "-1;-1;-1;-1;-1;:1;");
  EXPECT_EQ(discovery::LanguageLine("0;9600;8;1;2;:0;", 1), "0;9600;8;1;2;:1;");
  EXPECT_EQ(discovery::LanguageLine("0;9600;8;1;2;", 1), "-1;-1;-1;-1;-1;:1;");
}

class SysConfFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and test name keep each test's folder apart from the others'.
    dir_ = std::filesystem::temp_directory_path() /
           ("sysconf-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "sysConf.txt").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Contents() const {
    // Reads the whole file in binary, so line ends and any tail are compared exactly.
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::filesystem::path dir_;
  std::string path_;
};

// Reading a missing file creates it empty and returns an empty head.
TEST_F(SysConfFileTest, MissingFileIsCreatedEmpty) {
  EXPECT_EQ(discovery::ReadSysConfHead(path_), "");
  EXPECT_TRUE(std::filesystem::exists(path_));
  EXPECT_EQ(Contents(), "");
}

// The full 56-byte line is written, but only its first 35 bytes are read back.
TEST_F(SysConfFileTest, ReadsOnlyTheFirst35Bytes) {
  const std::string text = "0;9600;8;1;2;:1;" + std::string(40, 'x');
  ASSERT_TRUE(discovery::WriteSysConf(text, nullptr, path_));
  EXPECT_EQ(discovery::ReadSysConfHead(path_), text.substr(0, 35));
}

// A shorter line replaces a longer one whole: no tail of the old line is left behind.
TEST_F(SysConfFileTest, WriteReplacesTheWholeLine) {
  ASSERT_TRUE(discovery::WriteSysConf("3;115200;8;2;4;:1;trailing", nullptr, path_));
  ASSERT_TRUE(discovery::WriteSysConf("0;300;8;1;0;:0;", nullptr, path_));
  EXPECT_EQ(Contents(), "0;300;8;1;0;:0;");
}

// The missing subfolder is not created. The write fails and fills the error text.
TEST_F(SysConfFileTest, UnwritableFolderReportsWhy) {
  std::string error;
  EXPECT_FALSE(discovery::WriteSysConf("0;9600;8;1;0;:0;", &error,
                                       (dir_ / "missing" / "sysConf.txt").string()));
  EXPECT_FALSE(error.empty());
}

}  // namespace
