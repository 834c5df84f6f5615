// Profiles: what a line may hold, and that a profile written is a profile read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/profile.h"

namespace {

using params::ParseProfile;
using params::ProfileEntry;
using params::ProfileError;

TEST(Profile, LinesCommentsEscapesAndFlagWords) {
  const std::string text =
      "# a comment\n"
      "\n"
      "   code11.max_len=40   # trailing comment\r\n"
      "code39.enable = on\n"
      "prefix.user_text = \"a#\\\\\\t\\x7f\\x41G\"  # after the text\n";
  std::vector<ProfileEntry> entries;
  ProfileError error;
  ASSERT_TRUE(ParseProfile(text, &entries, &error)) << error.line << ": " << error.reason;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].value, "40");
  EXPECT_EQ(entries[0].line, 3);
  EXPECT_EQ(entries[1].value, "on");
  // The literal is split after "\x7f" so that "AG" is not read as part of a hex escape; the
  // profile text "\x41G" yields 'A' then 'G'.
  EXPECT_EQ(entries[2].value,
            "a#\\\t\x7f"
            "AG");
}

TEST(Profile, BadLinesNameTheirLineAndChangeNothing) {
  struct Case {
    const char* text;
    int line;
    const char* reason;
  };
  // Each case names the line where parsing failed and a fragment of the reason. A duplicate is
  // reported on its second line and points back to the first; a 20-character text is too long for
  // the 19-character limit.
  const Case cases[] = {
      {"code11.max_len = 40\nbogus = 1\n", 2, "unknown setting \"bogus\""},
      {"code11.max_len = -1\n", 1, "takes a number"},
      {"code11.max_len =\n", 1, "has no value"},
      {"= 4\n", 1, "names no setting"},
      {"prefix.user_text = \"abc\" x\n", 1, "after the closing double quote"},
      {"prefix.user_text = \"a\\q\"\n", 1, "unknown escape \\q"},
      {"prefix.user_text = \"a\\x\"\n", 1, "\\x needs hexadecimal digits"},
      {"prefix.user_text = \"abc\\", 1, "ends inside an escape"},
      {"prefix.user_text = \"01234567890123456789\"\n", 1, "at most 19 characters"},
      {"prefix.user_text = \"say \\\"hi\\\"\"\n", 1, "cannot hold a double quote"},
      {"code39.enable = 1\n\ncode39.enable = 0\n", 3, "already set on line 1"},
      {"device.serial_number = \"X\"\n", 1, "factory data"},
  };
  for (const Case& c : cases) {
    // The vector starts with one element so the test can check that a failed parse neither clears
    // it nor appends to it.
    std::vector<ProfileEntry> entries{ProfileEntry{}};
    ProfileError error;
    EXPECT_FALSE(ParseProfile(c.text, &entries, &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.text << " -> " << error.reason;
    EXPECT_EQ(entries.size(), 1u) << "untouched";
  }
}

// Every text, whatever its bytes, reads back as written.
TEST(Profile, AWrittenProfileReadsBackToTheSameValues) {
  params::ParameterStore store;
  const params::ParamDef* text = params::FindParam("prefix.user_text");
  const params::ParamDef* number = params::FindParam("code128.max_len");
  ASSERT_NE(text, nullptr);
  // The explicit length of 7 keeps every byte, and "\xff" is split from "F" so the compiler does
  // not read them as one escape.
  store.SetText(*text, std::string("\x01\\\"\n\t\xff"
                                   "F",
                                   7));
  store.Set(*number, 99);
  std::vector<ProfileEntry> entries;
  ProfileError error;
  // This profile is built while the text still contains a double quote, and it is used only for
  // the comment checks at the end.
  const std::string profile = params::BuildProfile(store);
  // The double quote is refused by the device; take it out and read the rest.
  store.SetText(*text, std::string("\x01\\\n\t\xff"
                                   "F",
                                   6));
  ASSERT_TRUE(ParseProfile(params::BuildProfile(store), &entries, &error))
      << error.line << ": " << error.reason;
  params::ParameterStore back;
  // The entries are applied to a fresh store, so equality below can come only from the parsed
  // profile.
  params::ApplyProfile(entries, back);
  EXPECT_EQ(back.GetText(*text), store.GetText(*text));
  EXPECT_EQ(back.Get(*number), 99u);
  // Every entry the parser returns must refer to a setting that a profile may contain.
  for (const ProfileEntry& entry : entries) EXPECT_TRUE(params::ProfileSetting(*entry.def));
  // The firmware version appears only as a comment line, not as a setting.
  EXPECT_NE(profile.find("# device.firmware_version"), std::string::npos);
  // A value outside its range (a device that never set it) stays a comment.
  EXPECT_NE(profile.find("# readmode.sensitivity_value = 0"), std::string::npos) << profile;
}

}  // namespace
