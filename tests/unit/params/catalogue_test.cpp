/*
 * Checks the static parameter catalogue and the query lists built from it. Every row must fit
 * inside its block, carry a unique dotted name, and have a write rule that agrees with its send
 * step. A set of names used by scripts must resolve, a few block sizes are pinned, and each read
 * section must yield its queries in a fixed order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "params/catalogue.h"
#include "params/query_lists.h"

namespace params {
namespace {

TEST(Catalogue, RowsFitTheirBlocksAndNamesAreUnique) {
  std::set<std::string_view> names;
  for (const ParamDef& p : Catalogue()) {
    SCOPED_TRACE(std::string(p.name));
    // insert() returns false in .second when the name is already present, which flags a duplicate
    // row.
    EXPECT_TRUE(names.insert(p.name).second);
    const int slots = BlockSlotCount(p.block);
    ASSERT_GT(slots, 0);
    if (p.kind == Kind::Text) {
      // A block holds slots*4 bytes, so for a 10-slot block a text row must end at or before byte
      // 40.
      EXPECT_LE(p.byteOffset + p.bytes, slots * 4);
    } else {
      EXPECT_LT(p.slot, slots);
    }
    if (p.partner >= 0) {
      EXPECT_LT(p.partner, slots);
    }
    const bool writes = p.rule != Rule::None && p.rule != Rule::WrittenBy;
    // Rows that are sent must have a real write rule, and rows with no rule must not be sent;
    // WrittenBy rows are left out on both sides.
    EXPECT_EQ(writes, p.step != Step::NotSent && p.rule != Rule::WrittenBy);
    EXPECT_NE(p.name.find('.'), std::string_view::npos);
  }
}

TEST(Catalogue, NamesThatScriptsRelyOnExist) {
  for (const char* name :
       {"code128.enable", "code128.min_len", "code128.max_len", "code39.enable", "ean8.enable",
        "ean13.enable", "qr.enable", "pdf417.max_len", "interface.baud", "interface.type",
        "prefix.user_enable", "prefix.user_text", "suffix.user_enable", "suffix.user_text",
        "device.esn", "device.serial_number", "readmode.mode", "readmode.timeout_ms"}) {
    EXPECT_NE(FindParam(name), nullptr) << name;
  }
  EXPECT_EQ(FindParam("code128.colour"), nullptr);
  // Blocks 175 and 192 report zero slots, while block 189 reports 154.
  EXPECT_EQ(BlockSlotCount(175), 0);
  EXPECT_EQ(BlockSlotCount(192), 0);
  EXPECT_EQ(BlockSlotCount(189), 154);
}

TEST(QueryLists, SectionsHoldTheirQueriesInOrder) {
  // Section -1 without the code ID flag is the general read, 41 queries long, starting with "0"
  // and ending with "C300".
  const auto general = QueryList(-1, false);
  ASSERT_EQ(general.size(), 41u);
  EXPECT_EQ(general[0], "0");
  EXPECT_EQ(general[4], "@");
  EXPECT_EQ(general[10], "2");
  EXPECT_EQ(general[11], "C080");
  EXPECT_EQ(general[12], "A08");
  EXPECT_EQ(general.back(), "C300");
  const std::vector<std::string> twoD = {"3",   "6",    "A35", "C350", "A32", "C320",
                                         "A33", "C330", "A34", "A36",  "A39"};
  EXPECT_EQ(QueryList(11, false), twoD);
  EXPECT_EQ(QueryList(3, false),
            (std::vector<std::string>{"D000", "D020", "D030", "D031", "5", "M"}));
  // With the flag set, section 3 returns the 42 code ID queries, ending with "841", the same list
  // as section 14 without the flag.
  const auto codeIds = QueryList(3, true);
  ASSERT_EQ(codeIds.size(), 42u);
  EXPECT_EQ(codeIds[41], "841");
  EXPECT_EQ(QueryList(14, false), codeIds);
  EXPECT_EQ(QueryList(17, false), std::vector<std::string>{"L00"});
  EXPECT_EQ(QueryList(12, false), std::vector<std::string>{"I"});
}

}  // namespace
}  // namespace params
