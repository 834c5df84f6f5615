/*
 * Unit tests for the common helpers: hex digit conversion, the frame checksum, CRC-32 in one call
 * and in running form, C-style byte escaping, and the replaceable translator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/checksum.h"
#include "common/crc32.h"
#include "common/escape.h"
#include "common/hex.h"
#include "common/translate.h"

namespace {

TEST(HexDigits, ValueCharAndClassification) {
  struct Case {
    int ch;
    int value;
  };
  // Input is case-insensitive; the characters just outside the digit and letter ranges ('/', ':',
  // 'g', 'G') and 0 all map to -1.
  const Case cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                        {'g', -1}, {'G', -1}, {' ', -1}, {0, -1},   {'/', -1}, {':', -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(common::HexDigitValue(c.ch), c.value) << c.ch;
    EXPECT_EQ(common::IsHexDigit(c.ch), c.value >= 0) << c.ch;
  }
  EXPECT_EQ(common::HexDigitChar(0), '0');
  EXPECT_EQ(common::HexDigitChar(10), 'A');
  EXPECT_EQ(common::HexDigitChar(15), 'F');
  EXPECT_EQ(common::HexDigitChar(16), '\0');
  EXPECT_EQ(common::HexDigitChar(-1), '\0');
}

TEST(FrameChecksum, CoversLengthAndPayloadStartingFromFF) {
  // Query "G": LEN 00 02, payload '3' 'G'.
  const uint8_t payload[] = {'3', 'G'};
  // The checksum starts at 0xFF and XORs the two length bytes, high byte first, then each payload
  // byte.
  EXPECT_EQ(common::FrameChecksum(2, payload, 2), 0xFF ^ 0x00 ^ 0x02 ^ 0x33 ^ 0x47);
  // A high length byte takes part too.
  EXPECT_EQ(common::FrameChecksum(0x0100, payload, 0), 0xFF ^ 0x01);
  EXPECT_EQ(common::FrameChecksum(nullptr, 0), 0xFF);
}

TEST(Crc32, StandardCheckValueAndRunningForm) {
  const char* text = "123456789";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  EXPECT_EQ(common::Crc32(bytes, 9), 0xCBF43926u);
  uint32_t state = common::Crc32Begin();
  state = common::Crc32Update(state, bytes, 4);
  // Splitting the input 4 + 5 must give the same crc as a single call, so all the running state
  // travels in the returned value.
  state = common::Crc32Update(state, bytes + 4, 5);
  EXPECT_EQ(common::Crc32End(state), 0xCBF43926u);
  EXPECT_EQ(common::Crc32(nullptr, 0), 0u);
}

TEST(EscapeBytes, CEscapesWithTwoHexDigits) {
  const std::string bytes(
      "a\r\n\t\\\"\x01\x7f\xff"
      "F",
      10);
  // The second argument adds escaping of the double quote; 0x01, 0x7F and 0xFF become \x with two
  // uppercase hex digits, and the 'F' after \xFF stays a separate character.
  EXPECT_EQ(common::EscapeBytes(bytes, false), "a\\r\\n\\t\\\\\"\\x01\\x7F\\xFFF");
  EXPECT_EQ(common::EscapeBytes(bytes, true), "a\\r\\n\\t\\\\\\\"\\x01\\x7F\\xFFF");
}

TEST(Translate, IdentityUntilACatalogueIsInstalled) {
  EXPECT_EQ(common::Translate("Save Successfully!"), "Save Successfully!");
  common::SetTranslator([](const std::string& s) { return s == "Yes" ? std::string("Ja") : s; });
  EXPECT_EQ(common::Translate("Yes"), "Ja");
  EXPECT_EQ(common::Translate("No"), "No");
  // Installing nullptr brings back the identity translation.
  common::SetTranslator(nullptr);
  EXPECT_EQ(common::Translate("Yes"), "Yes");
}

}  // namespace
