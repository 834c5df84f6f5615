/*
 * Checks that CollectChanges turns the difference between a ParameterStore snapshot and later
 * edits into exact code batches. Each table case sets its "before" values from text and snapshots
 * them as the device's state. It then applies the "after" edits and compares the set and interface
 * batches, each always led by "QXT" even when empty, and requires that nothing is unsendable.
 * Further tests cover a baud rate outside the list, values no code can carry, device strings sent
 * as framed sets, and SetValueFromText refusing bad text without touching the store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/catalogue.h"
#include "params/setting_codes.h"
#include "params/value_text.h"

namespace params {
namespace {

// Splits each "name=value" at its first '=', so "code_id.entry_07=" sets an empty text. The
// ASSERTs return only from this helper, not from the calling test, so a failed assignment is
// reported and the test carries on.
void Apply(ParameterStore& store, const std::vector<std::string>& assignments) {
  for (const std::string& a : assignments) {
    const auto eq = a.find('=');
    const ParamDef* def = FindParam(a.substr(0, eq));
    ASSERT_NE(def, nullptr) << a;
    std::string error;
    ASSERT_TRUE(SetValueFromText(store, *def, a.substr(eq + 1), &error)) << error;
  }
}

// setBatch and interfaceBatch hold the expected codes without the "QXT" lead, so "" expects a bare
// "QXT". The what field also names the generated test.
struct CodeCase {
  const char* what;
  std::vector<std::string> before;  // the device's values as read
  std::vector<std::string> after;   // the edits
  std::string setBatch;
  std::string interfaceBatch;
};

class SettingCodes : public testing::TestWithParam<CodeCase> {};

// SnapshotAll must come between the two Apply calls: the "before" values become the baseline, and
// only the "after" edits count as changes. With false as the second argument, device.serial_number
// is not sent as a framed set (see the framed-set test below).
TEST_P(SettingCodes, ChangedValuesGiveExactlyTheirCodes) {
  const CodeCase& c = GetParam();
  ParameterStore store;
  Apply(store, c.before);
  store.SnapshotAll();
  Apply(store, c.after);
  const ChangeSet changes = CollectChanges(store, false);
  EXPECT_EQ(changes.setBatch, "QXT" + c.setBatch);
  EXPECT_EQ(changes.interfaceBatch, "QXT" + c.interfaceBatch);
  EXPECT_TRUE(changes.unsendable.empty());
}

// Codes come out in a fixed order, not edit order: in "enable order" the ean8 code 0401010
// precedes the code39 code 0408020 although code39 is edited first. Lengths are zero-padded, so 60
// becomes "060" and pdf417's 2710 becomes "02710". Changing itf.fixed_lengths from 64 to 2 yields
// an add code with 0x04 before a remove code with 0x0E. Edits that depend on another setting send
// nothing when it is off, as in codabar form without start/stop, code 11 transmit without a check
// mode, and sensitivity value without level 4. Terminators 13 and 10 go as one text code "\r\n".
const CodeCase kCodeCases[] = {
    {"length 3 digits", {}, {"code128.max_len=60"}, "0400040=060;", ""},
    {"min length", {}, {"code128.min_len=1"}, "0400030=001;", ""},
    {"enable order",
     {"ean8.enable=1"},
     {"code39.enable=1", "ean8.enable=0"},
     "0401010;0408020;",
     ""},
    {"2D length 5 digits", {}, {"pdf417.max_len=2710"}, "0501040=02710;", ""},
    {"inverted on", {}, {"code128.option_15=1"}, "0400150;", ""},
    {"inverted off", {"code128.option_15=1"}, {"code128.option_15=0"}, "0400160;", ""},
    {"fixed length added", {}, {"itf.fixed_lengths=64"}, "0405170=0x0E;", ""},
    {"fixed length removed",
     {"itf.fixed_lengths=64"},
     {"itf.fixed_lengths=0"},
     "0405160=0x0E;",
     ""},
    {"two fixed lengths, lowest first",
     {"itf.fixed_lengths=64"},
     {"itf.fixed_lengths=2"},
     "0405170=0x04;0405160=0x0E;",
     ""},
    {"check pair from transmit", {"code39.check=1"}, {"code39.transmit_check=1"}, "0408070;", ""},
    {"check pair off", {"code39.check=1"}, {"code39.check=0"}, "0408050;", ""},
    {"plessey pair is check 9 transmit 8", {}, {"plessey.check=1"}, "0419060;", ""},
    {"itf-14 enabled with transmit",
     {},
     {"itf14.enable=1", "itf14.transmit_check=1"},
     "0405100;",
     ""},
    {"codabar form without start/stop", {}, {"codabar.start_stop_form=1"}, "", ""},
    {"codabar form with start/stop",
     {"codabar.transmit_start_stop=1"},
     {"codabar.start_stop_form=1"},
     "0409110;",
     ""},
    {"code 11 mode 3", {}, {"code11.check_mode=3"}, "0415080;", ""},
    {"code 11 mode 5", {}, {"code11.check_mode=5"}, "0415100;", ""},
    {"code 11 transmit without check", {}, {"code11.transmit_check=1"}, "", ""},
    {"code 11 transmit with check",
     {"code11.check_mode=1"},
     {"code11.transmit_check=1"},
     "0415120;",
     ""},
    {"ean-8 expand", {}, {"ean8.expand_to_ean13=1"}, "0401100;", ""},
    {"msi transmit", {}, {"msi.transmit_check=1"}, "0420100;", ""},
    {"composite version",
     {"composite.ean_upc_version=1"},
     {"composite.ean_upc_version=0"},
     "0414030;",
     ""},
    {"programming code info first of options",
     {},
     {"device.programming_code_info=1", "code128.max_len=48"},
     "0002010;0400040=048;",
     ""},
    {"digit 7 options", {}, {"pdf417.direction=2", "datamatrix.mirror=1"}, "0501322;0504331;", ""},
    {"code id 1D entry", {}, {"code_id.entry_07=AB"}, "0004070=\"AB\";", ""},
    {"code id 2D entry", {}, {"code_id.entry_33=Q"}, "0005010=\"Q\";", ""},
    {"code id emptied sends nothing", {"code_id.entry_07=AB"}, {"code_id.entry_07="}, "", ""},
    {"aim prefix", {}, {"prefix.aim=2"}, "0308030;", ""},
    {"prefix and suffix texts",
     {},
     {"prefix.user_text=AB", "suffix.user_text=Z"},
     "0300000=\"AB\";0301000=\"Z\";",
     ""},
    {"prefix text emptied", {"prefix.user_text=AB"}, {"prefix.user_text="}, "0300000=\"\";", ""},
    {"terminators",
     {},
     {"terminator.count=2", "terminator.first=13", "terminator.second=10"},
     "0310000=\"\r\n\";",
     ""},
    {"sensitivity level", {}, {"readmode.sensitivity=2"}, "0312020;", ""},
    {"sensitivity 4",
     {},
     {"readmode.sensitivity=4", "readmode.sensitivity_value=12"},
     "0312040=12;",
     ""},
    {"sensitivity value alone",
     {"readmode.sensitivity=4"},
     {"readmode.sensitivity_value=7"},
     "0312040=07;",
     ""},
    {"sensitivity value unused", {}, {"readmode.sensitivity_value=7"}, "", ""},
    {"read mode order",
     {},
     {"readmode.oscillating_ms=3000", "readmode.illumination=1", "readmode.complete_delay=1",
      "readmode.timeout_ms=3600000", "readmode.mode=2"},
     "0302020;0313000=3600000;0313030;0200010;1216020=3000;",
     ""},
    {"ocr after device info",
     {},
     {"ocr.enable=1", "device.power_on_info=1"},
     "0007010;0600020;",
     ""},
    {"baud 115200", {}, {"interface.baud=115200"}, "", "0100080;"},
    {"interface type 3", {}, {"interface.type=3"}, "", "1100060;"},
    {"interface type 5", {}, {"interface.type=5"}, "", "1100080;"},
    {"line format",
     {"interface.stop_bits=1", "interface.data_bits=8"},
     {"interface.data_bits=7", "interface.stop_bits=2", "interface.parity=2"},
     "",
     "0101020;0102010;0103020;"},
    {"keyboard order",
     {},
     {"keyboard.ctrl_ascii=1", "keyboard.stroke_delay_ms=40", "keyboard.country=12",
      "keyboard.letter_case=2"},
     "",
     "1103000=12;1103042;1103052;1103140;"},
    {"bluetooth",
     {},
     {"bluetooth.need_password=1", "bluetooth.password=1234"},
     "",
     "1105021;1105022=\"1234\";"},
};

// gtest names may hold only letters, digits and '_', so every other character becomes '_'. The
// unsigned char cast keeps isalnum defined for bytes above 127. Two cases whose what strings map
// to the same name would make registration fail.
INSTANTIATE_TEST_SUITE_P(Rules, SettingCodes, testing::ValuesIn(kCodeCases),
                         [](const testing::TestParamInfo<CodeCase>& info) {
                           std::string name = info.param.what;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Set bypasses the text check, which refuses unlisted rates, so 230400 reaches CollectChanges; it
// is written with the 9600 code 0100030.
TEST(SettingCodes2, UnlistedBaudRateIsWrittenAs9600) {
  ParameterStore store;
  store.SnapshotAll();
  store.Set(*FindParam("interface.baud"), 230400);
  EXPECT_EQ(CollectChanges(store, false).interfaceBatch, "QXT0100030;");
}

// Out-of-range values stored directly with Set (max_len 1000, mode 12) get no code and land in
// unsendable. The code39 enable still goes into the set batch.
TEST(SettingCodes2, ValuesNoCodeCanCarryAreHeldBack) {
  ParameterStore store;
  store.SnapshotAll();
  store.Set(*FindParam("code128.max_len"), 1000);
  store.Set(*FindParam("readmode.mode"), 12);
  store.Set(*FindParam("code39.enable"), 1);
  const ChangeSet changes = CollectChanges(store, false);
  EXPECT_EQ(changes.setBatch, "QXT0408020;");
  EXPECT_EQ(changes.unsendable.size(), 2u);
}

// With false only device.esn becomes a framed set; with true device.serial_number follows it as
// the second entry. Framed sets do not count for HasSetCodes.
TEST(SettingCodes2, DeviceStringsGoAsFramedSetsOnlyWhereAllowed) {
  ParameterStore store;
  store.SnapshotAll();
  store.SetText(*FindParam("device.serial_number"), "SN1");
  store.SetText(*FindParam("device.esn"), "E1");
  auto changes = CollectChanges(store, false);
  ASSERT_EQ(changes.framedSets.size(), 1u);
  EXPECT_EQ(changes.framedSets[0]->name, "device.esn");
  EXPECT_FALSE(changes.HasSetCodes());
  changes = CollectChanges(store, true);
  ASSERT_EQ(changes.framedSets.size(), 2u);
  EXPECT_EQ(changes.framedSets[1]->name, "device.serial_number");
}

// Every refused value must leave a non-empty error. AnyChanged staying false afterwards shows that
// no refusal wrote to the store. Hex text is accepted for fixed lengths and kept as the 32-bit
// value 0x80000001.
TEST(ValueText, OutOfRangeAndMalformedValuesAreRefused) {
  ParameterStore store;
  std::string error;
  const struct {
    const char* name;
    const char* value;
  } bad[] = {{"code128.max_len", "1000"},  {"code128.enable", "2"},
             {"interface.baud", "12345"},  {"keyboard.stroke_delay_ms", "30"},
             {"readmode.mode", "x"},       {"prefix.user_text", "twenty characters!!!"},
             {"suffix.user_text", "a\"b"}, {"readmode.timeout_ms", "3600001"}};
  for (const auto& b : bad) {
    EXPECT_FALSE(SetValueFromText(store, *FindParam(b.name), b.value, &error)) << b.name;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(store.AnyChanged());
  EXPECT_TRUE(SetValueFromText(store, *FindParam("interface.baud"), "115200", &error));
  EXPECT_TRUE(SetValueFromText(store, *FindParam("itf.fixed_lengths"), "0x80000001", &error));
  EXPECT_EQ(store.Get(*FindParam("itf.fixed_lengths")), 0x80000001u);
}

}  // namespace
}  // namespace params
