/*
 * Checks the product table helpers: ProductListEntries gives 39 display strings in table order,
 * and EngineNameFromText pulls an engine name out of free text. ProductEntryForEngine finds the
 * list index for an engine, and EngineFamilyOf puts each engine in one of four families numbered 0
 * to 3. The round-trip test ties these together: every table entry must yield an engine that maps
 * back to some entry.
 */
#include "flasher/products.h"

#include <gtest/gtest.h>

namespace flasher {
namespace {

// Product rows pad the product name with spaces to a fixed column and add the engine, optionally
// with ",Mirror", in parentheses; bare engine rows have neither.
TEST(Products, ListEntriesInTheTableOrder) {
  const auto entries = ProductListEntries();
  ASSERT_EQ(entries.size(), 39u);
  EXPECT_EQ(entries[0], "TK5182");
  EXPECT_EQ(entries[11], "TK3914");
  EXPECT_EQ(entries[20], "JT768X            (TK3705,Mirror)");
  EXPECT_EQ(entries[12], "JT410             (TK5182)");
  EXPECT_EQ(entries[38], "LX8820            (TK3705)");
}

TEST(Products, EngineNameFromText) {
  struct Case {
    std::string text;
    bool found;
    const char* engine;
  };
  const Case cases[] = {
      {"JT768X            (TK3705,Mirror)", true, "TK3705"},
      {"Scanner RC3705 V2.1 firmware", true, "TK3705(Tarn)"},
      {"fw RC9347 build", true, "TK9347"},
      {"TK3705(Tarn) engine", true, "TK3705(Tarn)"},
      {"V 2.02.015 scanner 1234567", true, "TK3914"},  // 25 characters
      {"V 2.02.015 scanner 1234567 abcd", false, ""},  // 30: rule 2 does not apply
      {"V 2.02.019 x", true, "TK7250"},
      {"TK1862 reader", true, "TK3705"},
      {"RC8820 reader", true, "TK3705"},
      {"RC4468 reader", true, "TK4468"},
      {"Engine JT410 v1", true, "TK5182"},
      {"Engine JT655 v1", true, "JT655"},
      {"GA455X(Tarn)      (TK3705(Tarn),Mirror)", true, "TK3705(Tarn)"},
      {"no engine here", false, ""},
      {"TK12", false, ""},
  };
  for (const Case& c : cases) {
    std::string engine;
    // The engine is compared only when found, so its content after a miss is not relied on.
    EXPECT_EQ(EngineNameFromText(c.text, &engine), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(engine, c.engine) << c.text;
    }
  }
  std::string engine;
  EXPECT_FALSE(EngineNameFromText("xxJT655", &engine));  // rule applies with five left: not found
}

// "TK3705" and "TK3705(Tarn)" both map to entry 3, and the lookup works on any list passed in, not
// just the table.
TEST(Products, EveryProductRowLeadsBackToAnEntryOfItsEngine) {
  const auto entries = ProductListEntries();
  EXPECT_EQ(ProductEntryForEngine("TK5182", entries), 0);
  EXPECT_EQ(ProductEntryForEngine("TK3705", entries), 3);
  EXPECT_EQ(ProductEntryForEngine("TK3705(Tarn)", entries), 3);
  EXPECT_EQ(ProductEntryForEngine("JT410", entries), 12);
  EXPECT_EQ(ProductEntryForEngine("TK1234", entries), -1);
  EXPECT_EQ(ProductEntryForEngine("TK4468", {"JT740B (TK4468)", "RC4468"}), 1);
  EXPECT_EQ(ProductEntryForEngine("TK3705", {"RC8820 scanner"}), 0);
  for (const auto& entry : entries) {
    std::string engine;
    ASSERT_TRUE(EngineNameFromText(entry, &engine)) << entry;
    EXPECT_GE(ProductEntryForEngine(engine, entries), 0) << entry;
  }
}

// An empty engine falls in family 0 together with TK3914.
TEST(Products, EngineFamilies) {
  struct Case {
    const char* engine;
    int family;
  };
  const Case cases[] = {
      {"TK3914", 0}, {"", 0},       {"TK7250", 1}, {"TK4468", 1},       {"TK8031", 1},
      {"TK2596", 1}, {"TK6673", 1}, {"TK3705", 2}, {"TK3705(Tarn)", 2}, {"TK6029", 2},
      {"TK5182", 3}, {"TK9347", 3}, {"TK4851", 3}, {"JT655", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(EngineFamilyOf(c.engine), c.family) << c.engine;
}

}  // namespace
}  // namespace flasher
