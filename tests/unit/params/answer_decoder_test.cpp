/*
 * Tests DecodeAnswer, which fills a ParameterStore from one device answer to a named query, and
 * AnswerNamesQuery, which decides whether an answer belongs to the query just sent. Most cases
 * come from a table. Each case starts a fresh store with marker values, wraps the answer with
 * Payload so that byte 0 is a placeholder, checks the accept/reject result, and reads the listed
 * parameters back as text through FormatValue. Separate tests cover code ID entries, the defaults
 * that some interface types fill in, and answers too short for their query.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "params/answer_decoder.h"
#include "params/catalogue.h"
#include "params/value_text.h"

namespace params {
namespace {

// A payload: byte 0 (not interpreted) followed by the given bytes.
std::vector<uint8_t> Payload(const std::string& after) {
  // Byte 0 is 0x30 and the rest is a copy of `after`, so "AB" becomes {0x30, 'A', 'B'} and the
  // size is always one more than the answer.
  std::vector<uint8_t> p(after.size() + 1, 0x30);
  std::copy(after.begin(), after.end(), p.begin() + 1);
  return p;
}

// `what` becomes the test name, `answer` holds the payload bytes after byte 0, and `expect` lists
// only the parameters checked; any parameter not listed goes unverified.
struct DecodeCase {
  const char* what;
  const char* query;
  std::string answer;  // payload bytes 1..
  bool accepted;
  std::vector<std::pair<const char*, std::string>> expect;  // name, value after decoding
};

// Gets one DecodeCase per instance from the INSTANTIATE_TEST_SUITE_P table below.
class Decoders : public testing::TestWithParam<DecodeCase> {};

// Every value starts at a marker that a rejected answer must leave in place.
void FillMarkers(ParameterStore& store) {
  // Text parameters get "x" and numbers get 77, so an expected "77" or "x" shows that the decoder
  // left that parameter alone, which is how rejected cases prove they changed nothing.
  for (const ParamDef& p : Catalogue()) {
    if (p.kind == Kind::Text)
      store.SetText(p, "x");
    else
      store.Set(p, 77);
  }
}

TEST_P(Decoders, AnswersFillTheirParametersOrAreRejected) {
  const DecodeCase& c = GetParam();
  ParameterStore store;
  FillMarkers(store);
  const auto payload = Payload(c.answer);
  // The last argument is the reload flag; every table case passes false, and only the code ID test
  // exercises true.
  EXPECT_EQ(DecodeAnswer(store, c.query, payload.data(), static_cast<int>(payload.size()), false),
            c.accepted);
  for (const auto& [name, value] : c.expect) {
    // ASSERT_NE ends this test instance at once if a table name is missing from the catalogue,
    // rather than dereferencing null.
    const ParamDef* def = FindParam(name);
    ASSERT_NE(def, nullptr) << name;
    EXPECT_EQ(FormatValue(*def, store), value) << name;
  }
}

// Writes little-endian: Le32(0x41) gives the bytes 41 00 00 00, and Le32(3) gives 03 00 00 00.
std::string Le32(uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// Worked readings from the table. "A02" with "0200300001" echoes index 02, then reads the hex
// groups 0030 and 0001 as max 48 and min 1. Lower-case "00ff" and "0a0b" read as 255 and 2571, and
// a group holding "G" reads as 0. Macro mode 3 is stored as 2, and 0 is refused. A prefix of
// length 0x1E (30 'P's) is cut to 19 characters. A timeout of 3600000 passes but 3600001 fails,
// and oscillating 3000 passes but 3001 fails.
const DecodeCase kCases[] = {
    {"serial 115200 7E2",
     "0",
     std::string("\0\0\x01", 3) + char(0x08 | 0x20 | 0x40),
     true,
     {{"interface.baud", "115200"},
      {"interface.parity", "2"},
      {"interface.stop_bits", "2"},
      {"interface.data_bits", "7"}}},
    {"serial 8 bits",
     "0",
     std::string("\0\0\x01", 3) + char(0x83),
     true,
     {{"interface.baud", "9600"}, {"interface.data_bits", "8"}, {"interface.stop_bits", "1"}}},
    {"serial rate index 13 is 9600",
     "0",
     std::string("\0\0\0", 3) + char(0x0D),
     true,
     {{"interface.baud", "9600"}, {"interface.data_bits", "5"}}},
    {"1D mask",
     "2",
     Le32((1u << 2) | (1u << 13) | (1u << 31)),
     true,
     {{"code128.enable", "1"},
      {"code39.enable", "1"},
      {"rss.enable", "1"},
      {"ean8.enable", "0"},
      {"itf14.enable", "0"}}},
    {"2D mask",
     "3",
     Le32((1u << 1) | (1u << 9)),
     true,
     {{"qr.enable", "1"}, {"user_code.enable", "1"}, {"pdf417.enable", "0"}}},
    {"aiming and illumination",
     "5",
     std::string("\0\0\0", 3) + char(0x0E),
     true,
     {{"readmode.illumination", "3"}, {"readmode.aiming", "2"}}},
    {"macro mode counts from 1", "6", Le32(3), true, {{"code_macro.mode", "2"}}},
    {"macro mode 0 rejected", "6", Le32(0), false, {{"code_macro.mode", "77"}}},
    {"prefix and suffix",
     "7",
     std::string("\x01\x02"
                 "AB\x01\x03"
                 "XYZ",
                 9),
     true,
     {{"prefix.user_enable", "1"},
      {"prefix.user_text", "AB"},
      {"suffix.user_enable", "1"},
      {"suffix.user_text", "XYZ"}}},
    {"prefix cut to its field",
     "7",
     std::string("\x00\x1E", 2) + std::string(30, 'P') + std::string("\x00\x00", 2),
     true,
     {{"prefix.user_text", std::string(19, 'P')}, {"suffix.user_text", ""}}},
    {"aim prefix", "9", "3", true, {{"prefix.aim", "3"}}},
    {"aim prefix over 3", "9", "4", false, {{"prefix.aim", "77"}}},
    {"prefix order", "B", "5", true, {{"prefix.order", "5"}}},
    {"prefix order over 5", "B", "6", false, {{"prefix.order", "77"}}},
    {"terminators 2",
     "@",
     "\x01\x02\r\n",
     true,
     {{"terminator.enable", "1"},
      {"terminator.count", "2"},
      {"terminator.first", "13"},
      {"terminator.second", "10"}}},
    {"terminators 1",
     "@",
     std::string("\x00\x01\r\n", 4),
     true,
     {{"terminator.first", "13"}, {"terminator.second", "0"}}},
    {"terminators count 3", "@", "\x01\x03\r\n", false, {{"terminator.enable", "77"}}},
    {"lengths of code 128",
     "A02",
     "0200300001",
     true,
     {{"code128.max_len", "48"}, {"code128.min_len", "1"}}},
    {"lengths in lower case hex",
     "A33",
     "3300ff0a0b",
     true,
     {{"qr.max_len", "255"}, {"qr.min_len", "2571"}}},
    {"non-hex group reads 0",
     "A13",
     "1300G10010",
     true,
     {{"code39.max_len", "0"}, {"code39.min_len", "16"}}},
    {"lengths without effect", "A04", "0400300001", true, {{"code128.max_len", "77"}}},
    {"lengths index over 41", "A42", "4200300001", false, {{"code128.max_len", "77"}}},
    {"itf options",
     "C080",
     std::string("08\0\0\x01\x0F\0", 7) + Le32(0x41),
     true,
     {{"itf.check", "1"},
      {"itf.transmit_check", "1"},
      {"itf14.transmit_check", "1"},
      {"itf6.transmit_check", "1"},
      {"itf.fixed_length", "1"},
      {"itf.fixed_lengths", "65"}}},
    {"ean-8 options and mode cap",
     "C040",
     std::string("04\0\0\x07\x05", 6),
     true,
     {{"ean8.transmit_check", "1"},
      {"ean8.addenda_5", "1"},
      {"ean8.expand_to_ean13", "1"},
      {"ean8.addenda_mode", "2"}}},
    {"code 11 options",
     "C280",
     std::string("28\0\0\0\x0D", 6),
     true,
     {{"code11.transmit_check", "1"}, {"code11.check_mode", "5"}}},
    {"rss digit", "C310", std::string("31\0\0\0", 5) + "1", true, {{"rss.transmit_ai01", "1"}}},
    {"pdf417 short",
     "C320",
     "322",
     true,
     {{"pdf417.mode", "2"}, {"pdf417.direction", "0"}, {"pdf417.mirror", "0"}}},
    {"pdf417 long",
     "C320",
     "32121",
     true,
     {{"pdf417.mode", "1"}, {"pdf417.direction", "2"}, {"pdf417.mirror", "1"}}},
    {"pdf417 other length", "C320", "3212", false, {{"pdf417.mode", "77"}}},
    {"data matrix long",
     "C350",
     "35120101",
     true,
     {{"datamatrix.mode", "1"},
      {"datamatrix.direction", "2"},
      {"datamatrix.mirror", "0"},
      {"datamatrix.ecs129", "1"},
      {"datamatrix.rectangular", "1"},
      {"datamatrix.add_info_code", "1"}}},
    {"programming code flag",
     "C000",
     std::string("00\0\0\0\x01", 6),
     true,
     {{"device.programming_code_info", "1"}}},
    {"options index over 41", "C420", std::string("42\0\0\x01", 5), false, {}},
    {"reading mode", "D000", "002", true, {{"readmode.mode", "2"}}},
    {"program sensitivity",
     "D020",
     "02x15",
     true,
     {{"readmode.sensitivity", "4"}, {"readmode.sensitivity_value", "15"}}},
    {"one reading timeout", "D030", "030x3600000", true, {{"readmode.timeout_ms", "3600000"}}},
    {"timeout over limit", "D030", "030x3600001", false, {{"readmode.timeout_ms", "77"}}},
    {"same code delay",
     "D031",
     "03110001500",
     true,
     {{"readmode.complete_delay", "1"}, {"readmode.same_code_delay_ms", "1500"}}},
    {"same code delay bad flag", "D031", "03120001500", false, {{"readmode.complete_delay", "77"}}},
    {"firmware text", "G", "V1.2 build", true, {{"device.firmware_version", "V1.2 build"}}},
    {"power-on flag", "H000", "001", true, {{"device.power_on_info", "1"}}},
    {"esn", "H020", "0205ABCDE", true, {{"device.esn", "ABCDE"}}},
    {"serial number",
     "H030",
     "0320" + std::string(20, 'S'),
     true,
     {{"device.serial_number", std::string(20, 'S')}}},
    {"string over 20",
     "H040",
     "0421" + std::string(21, 'D'),
     false,
     {{"device.manufacture_date", "x"}}},
    {"info index over 6", "H070", "07", false, {}},
    {"ocr", "I", Le32(1), true, {{"ocr.enable", "1"}}},
    {"image 1280x1024", "L00", "0012801024", true, {{"image.size_class", "2"}}},
    {"image 800x600 keeps the class", "L00", "0008000600", true, {{"image.size_class", "77"}}},
    {"oscillating",
     "M",
     "13000",
     true,
     {{"readmode.oscillating", "1"}, {"readmode.oscillating_ms", "3000"}}},
    {"oscillating over 3000", "M", "13001", false, {{"readmode.oscillating_ms", "77"}}},
    {"F accepted", "F", "", true, {}},
    {"letter after M", "N", "1", false, {}},
    {"unknown digit query", "1", "1", false, {}},
};

// Test names come from `what`, with every non-alphanumeric character replaced, so "serial 115200
// 7E2" becomes "serial_115200_7E2"; two descriptions that differ only in punctuation would yield
// the same name, which gtest refuses.
INSTANTIATE_TEST_SUITE_P(Table, Decoders, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                           std::string name = info.param.what;
                           // The cast to unsigned char keeps isalnum defined for bytes above 0x7F,
                           // which would be negative as plain char.
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The body is a flag byte, the echoed two-digit index, then the text. The flag and the total
// length together decide what entry 07 ends up holding.
TEST(CodeIdDecoder, LengthDecidesTheEntry) {
  ParameterStore store;
  const ParamDef& entry7 = *FindParam("code_id.entry_07");
  // Captures the store by reference, so each call decodes into the same store and later checks see
  // the results of earlier calls.
  auto decode = [&](const std::string& body, bool reload) {
    const auto p = Payload(body);
    return DecodeAnswer(store, "807", p.data(), static_cast<int>(p.size()), reload);
  };
  EXPECT_TRUE(decode(std::string("\x01", 1) + "07AB", false));
  EXPECT_EQ(store.GetText(entry7), "AB");
  EXPECT_EQ(store.Get(*FindParam("prefix.code_id_enable")), 1u);
  EXPECT_TRUE(decode(std::string("\x00", 1) + "07C", false));
  EXPECT_EQ(store.GetText(entry7), "C");
  // Here the payload is 1 + 1 + 2 + 3 = 7 bytes, and with this length the entry is expected to be
  // emptied rather than set to "ABC".
  EXPECT_TRUE(decode(std::string("\x00", 1) + "07ABC", false));  // LEN 7
  EXPECT_EQ(store.GetText(entry7), "");
  // Flag value 2 is refused in a normal read but accepted in reload mode, where the flag byte is
  // skipped and the text is still stored.
  EXPECT_FALSE(decode(std::string("\x02", 1) + "07AB", false));
  EXPECT_TRUE(decode(std::string("\x02", 1) + "07AB", true));  // the flag is not read then
  EXPECT_EQ(store.GetText(entry7), "AB");
  // Index 42 is past the last code ID entry, so the answer is refused.
  EXPECT_FALSE(decode(std::string("\x00", 1) + "42AB", false));
}

// The same serial answer is decoded twice with different interface types. Type 4 is expected to
// fill the Bluetooth name, password and need_password with the fixed values shown. Type 2 is
// expected to set slots 5 through 12 of block 188 to 1.
TEST(SerialDecoder, KeyboardAndBluetoothTypesFillTheirDefaults) {
  ParameterStore store;
  store.Set(*FindParam("interface.type"), 4);
  const auto p = Payload(std::string("\0\0\x01\x83", 4));
  ASSERT_TRUE(DecodeAnswer(store, "0", p.data(), static_cast<int>(p.size()), false));
  EXPECT_EQ(store.GetText(*FindParam("bluetooth.name")), "CJ JJOO");
  EXPECT_EQ(store.GetText(*FindParam("bluetooth.password")), "472913");
  EXPECT_EQ(store.Get(*FindParam("bluetooth.need_password")), 1u);
  store.Set(*FindParam("interface.type"), 2);
  ASSERT_TRUE(DecodeAnswer(store, "0", p.data(), static_cast<int>(p.size()), false));
  for (int slot = 5; slot <= 12; ++slot) EXPECT_EQ(store.Block(188)[slot], 1u);
}

// Each query gets only the one-byte frame; the loop checks survival only, because the return value
// for such stubs is not pinned down.
TEST(Decoders2, ShortAnswersNeverReadPastTheFrame) {
  ParameterStore store;
  const uint8_t lone[] = {0x30};
  for (const char* q : {"0", "2", "7", "A02", "C080", "C350", "D031", "G", "H020", "L00", "M"})
    DecodeAnswer(store, q, lone, 1, false);  // must not crash, whatever it accepts
  // The claimed length of 600 is far beyond the one real byte, and the decoder is expected to
  // refuse it rather than read that far.
  EXPECT_FALSE(DecodeAnswer(store, "G", lone, 600, false));
}

// An answer belongs to the query just sent only when it names it: the letter in byte 0 and,
// for indexed queries, the index digits where the device repeats them.
TEST(AnswerNamesQuery, LetterAndIndexMustMatchTheQuery) {
  // `payload` here includes byte 0, the answer's letter, and `ours` says whether it should be
  // taken as the answer to `query`.
  const struct {
    const char* query;
    std::string payload;
    bool ours;
  } cases[] = {
      {"B", "B4", true},
      {"B", "94", false},  // the answer "9" was owed before
      {"0", std::string("0\0\0\0\x03", 5), true},
      {"@", "@\x01\x00", true},
      {"A02", "A0200300001", true},
      {"A02", "A0800300001", false},
      {"C080", std::string("C08\0\0\x01", 6), true},
      {"C080", std::string("C13\0\0\x01", 6), false},
      {"D030", "D0300000100", true},
      {"D030", "D0200000100", false},
      {"802",
       "8\x01"
       "02Q",
       true},
      {"802",
       "8\x01"
       "03Q",
       false},
      {"802", "8\x01", false},  // too short to carry the index
      {"L00", "L0006400480", true},
      {"G", "", false},
  };
  // Examples: "B" answered by "94" fails on byte 0, "A02" answered by "A08…" fails on the echoed
  // index, and "802" needs byte 1 (the flag) plus two index bytes, so "8\x01" alone is too short.
  for (const auto& c : cases) {
    // The reinterpret_cast only changes the view from char to uint8_t; the size is passed
    // explicitly because several payloads contain zero bytes.
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.payload.data());
    EXPECT_EQ(AnswerNamesQuery(c.query, bytes, static_cast<int>(c.payload.size())), c.ours)
        << c.query << " answered by \"" << c.payload << "\"";
  }
}

}  // namespace
}  // namespace params
