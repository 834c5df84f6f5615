// Naming each monitored scan by the code ID or AIM identifier the device's configuration puts in
// front of it, splitting bursts at the terminators, and counting scans.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "params/catalogue.h"
#include "params/code_types.h"
#include "tools/exchange_format.h"
#include "tools/scan_names.h"
#include "tools/scan_rate.h"

namespace tools {
namespace {

constexpr int kCode128 = 2;
constexpr int kQrCode = 33;

ScanFraming Framing(int order, bool codeId, bool aim, const std::string& user = "",
                    const std::string& terminators = "") {
  ScanFraming f;
  f.order = order;
  f.codeIdOn = codeId;
  f.aimOn = aim;
  f.userOn = !user.empty();
  f.userPrefix = user;
  f.codeIds[kCode128] = "j";
  f.codeIds[kQrCode] = "Q";
  f.codeIds[12] = "x";  // an entry without a name never names anything
  f.terminators = terminators;
  return f;
}

std::vector<NamedScan> Name(const ScanFraming& f, const std::string& burst) {
  return NameScans(f, reinterpret_cast<const uint8_t*>(burst.data()), burst.size());
}

TEST(ScanNames, CodeIdOrAimIdentifierNamesTheSymbology) {
  struct Case {
    const char* what;
    ScanFraming framing;
    std::string scan;
    std::string name;
  };
  const Case cases[] = {
      {"code ID", Framing(0, true, false), "jDATA\r\n", "Code 128"},
      {"2D code ID", Framing(0, true, false), "QDATA", "QR Code"},
      {"AIM", Framing(0, false, true), "]C0DATA", "Code 128"},
      {"AIM modifier", Framing(0, false, true), "]C1DATA", "UCC/EAN 128"},
      {"AIM 2D", Framing(0, false, true), "]Q1DATA", "QR Code"},
      {"AIM EAN-8", Framing(0, false, true), "]E41234567", "EAN-8"},
      {"both, code ID first", Framing(0, true, true), "j]C0DATA", "Code 128"},
      {"both, AIM first", Framing(2, true, true), "]Q1QDATA", "QR Code"},
      {"user prefix first", Framing(4, true, false, "PFX"), "PFXjDATA", "Code 128"},
      {"user prefix between", Framing(3, true, true, "PFX"), "]C0PFXjDATA", "Code 128"},
      // Prefixes where the configuration does not put them are data.
      {"unknown code ID", Framing(0, true, false), "9DATA", ""},
      {"nameless code type", Framing(0, true, false), "xDATA", ""},
      {"no AIM identifier", Framing(0, false, true), "DATA", ""},
      {"unassigned AIM character", Framing(0, false, true), "]Y0DATA", ""},
      {"cut-off AIM identifier", Framing(0, false, true), "]C", ""},
      {"user prefix missing", Framing(4, true, false, "PFX"), "jDATA", ""},
      {"nothing on", Framing(0, false, false), "jDATA", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<NamedScan> scans = Name(c.framing, c.scan);
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].symbology, c.name);
    EXPECT_EQ(scans[0].bytes, c.scan);  // the bytes stay as they came
  }
}

TEST(ScanNames, BurstsSplitAfterEachTerminator) {
  const ScanFraming f = Framing(0, false, true, "", "\r\n");
  const std::vector<NamedScan> scans = Name(f, "]C0A1\r\n]Q1B2\r\nC3");
  ASSERT_EQ(scans.size(), 3u);
  EXPECT_EQ(scans[0].bytes, "]C0A1\r\n");
  EXPECT_EQ(scans[0].symbology, "Code 128");
  EXPECT_EQ(scans[1].symbology, "QR Code");
  EXPECT_EQ(scans[2].bytes, "C3");  // the rest of a burst cut off mid-scan
  EXPECT_EQ(scans[2].symbology, "");
  EXPECT_TRUE(Name(f, "").empty());
}

TEST(ScanNames, FramingComesFromThePrefixAndTerminatorBlocks) {
  std::vector<uint32_t> prefix(static_cast<size_t>(params::BlockSlotCount(185)), 0);
  std::vector<uint32_t> terminators(static_cast<size_t>(params::BlockSlotCount(186)), 0);
  prefix[0] = 3;  // AIM + SelfDefine + CodeID
  prefix[1] = 2;  // any AIM mode is on
  prefix[2] = 1;
  std::memcpy(reinterpret_cast<char*>(&prefix[3]), "AB", 3);
  prefix[10] = 1;
  char* table = reinterpret_cast<char*>(&prefix[params::kCodeIdFirstSlot]);
  std::memcpy(table + kCode128 * params::kCodeIdEntryBytes, "jk", 3);
  std::memcpy(table + 5 * params::kCodeIdEntryBytes, "1", 2);  // not a letter: no code ID
  terminators = {1, 13, 10, 2};
  const ScanFraming f = FramingFromBlocks(prefix.data(), static_cast<int>(prefix.size()),
                                          terminators.data(), static_cast<int>(terminators.size()));
  EXPECT_EQ(f.order, 3);
  EXPECT_TRUE(f.aimOn && f.userOn && f.codeIdOn);
  EXPECT_EQ(f.userPrefix, "AB");
  EXPECT_EQ(f.codeIds[kCode128], "jk");
  EXPECT_EQ(f.codeIds[5], "");
  EXPECT_EQ(f.terminators, "\r\n");
  EXPECT_EQ(Name(f, "]C0ABjkDATA\r\n")[0].symbology, "Code 128");

  // Blocks not read yet, or too short, frame nothing.
  const ScanFraming none = FramingFromBlocks(nullptr, 0, prefix.data(), 2);
  EXPECT_FALSE(none.codeIdOn || none.aimOn || none.userOn);
  EXPECT_TRUE(none.terminators.empty());
}

TEST(ScanNames, MonitorEntryNamesEachScanAndShowsControlCharacters) {
  const ScanFraming f = Framing(0, true, false, "", "\r\n");
  const std::string withZero("jA\0B\r\nQC\tD\r\n", 12);
  int scans = 0;
  EXPECT_EQ(FormatMonitorEntry(7, reinterpret_cast<const uint8_t*>(withZero.data()),
                               withZero.size(), false, &f, &scans),
            "============ Decoding-Length=12   Count=7 ============\r\n"
            "[Code 128] jA<NUL>B<CR><LF>\r\n[QR Code] QC<HT>D<CR><LF>\r\n");
  EXPECT_EQ(scans, 2);
  // Hex display shows the bytes only, as before.
  EXPECT_EQ(FormatMonitorEntry(0, reinterpret_cast<const uint8_t*>("jA"), 2, true, &f),
            "============ Decoding-Length=2   Count=0 ============\r\n6A 41 \r\n");
  // Without a framing the burst is one unnamed scan.
  EXPECT_EQ(FormatMonitorEntry(0, reinterpret_cast<const uint8_t*>("jA\r"), 3, false),
            "============ Decoding-Length=3   Count=0 ============\r\njA<CR>\r\n");
}

TEST(ScanRateTest, CountsAllScansAndThoseOfTheLastMinute) {
  ScanRate rate;
  rate.Add(1000, 2);
  rate.Add(30000, 1);
  rate.Add(30000, 0);
  EXPECT_EQ(rate.Total(), 3);
  EXPECT_EQ(rate.PerMinute(30000), 3);
  EXPECT_EQ(rate.PerMinute(61000), 1);  // the first two are more than a minute old
  EXPECT_EQ(rate.PerMinute(90000), 0);
  EXPECT_EQ(rate.Total(), 3);
  rate.Reset();
  EXPECT_EQ(rate.Total(), 0);
}

}  // namespace
}  // namespace tools
