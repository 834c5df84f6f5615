#include <gtest/gtest.h>

#include "params/catalogue.h"
#include "params/parameter_store.h"

namespace params {
namespace {

// Changes one value in every block, then snapshots a section: exactly its blocks stop counting
// as changed.
TEST(Store, SectionSnapshotsCoverExactlyTheirBlocks) {
  struct Case {
    int section;
    bool reload;
    std::vector<int> settled;
  } cases[] = {
      {kReadModePage, false, {187}},
      {k2DPage, false, {182}},
      {kOcrPage, false, {183}},
      {kImagePage, false, {191}},
      {kGeneralRead, false, {176, 177, 178, 179, 180, 181, 184, 186, 188, 189, 190}},
  };
  for (const Case& c : cases) {
    ParameterStore store;
    for (int id = kFirstBlock; id <= kLastBlock; ++id) store.Block(id)[0] = 5;
    store.SnapshotSection(c.section, c.reload);
    for (int id = kFirstBlock; id <= kLastBlock; ++id) {
      const bool settled = std::find(c.settled.begin(), c.settled.end(), id) != c.settled.end() ||
                           (c.section == kGeneralRead && id == 185);
      EXPECT_EQ(store.BlockChanged(id), !settled) << "section " << c.section << " block " << id;
    }
  }
}

TEST(Store, PrefixPageAndCodeIdReloadSplitBlock185) {
  ParameterStore store;
  const ParamDef& entry = *FindParam("code_id.entry_05");
  const ParamDef& idOn = *FindParam("prefix.code_id_enable");
  const ParamDef& order = *FindParam("prefix.order");
  auto dirty = [&] {
    store.SetText(entry, "Z");
    store.Set(idOn, 1);
    store.Set(order, 3);
  };
  dirty();
  store.SnapshotSection(kPrefixPage, false);
  EXPECT_FALSE(store.ParamChanged(entry));
  EXPECT_FALSE(store.ParamChanged(idOn));
  EXPECT_TRUE(store.ParamChanged(order));
  store.SnapshotSection(kGeneralRead, false);
  EXPECT_FALSE(store.ParamChanged(order));

  store.SetText(entry, "Q");
  store.Set(idOn, 0);
  store.SnapshotSection(kGeneralRead, true);  // code-ID reload: the table only
  EXPECT_FALSE(store.ParamChanged(entry));
  EXPECT_TRUE(store.ParamChanged(idOn));
}

TEST(Store, TextsAreLittleEndianBytesInsideTheSlots) {
  ParameterStore store;
  const ParamDef& prefix = *FindParam("prefix.user_text");
  store.SetText(prefix, "ABCDE");
  EXPECT_EQ(store.Block(185)[3], 0x44434241u);
  EXPECT_EQ(store.Block(185)[4], 0x45u);
  EXPECT_EQ(store.Block(185)[9], 5u);  // its length slot
  store.SetText(prefix, std::string(30, 'x'));
  EXPECT_EQ(store.GetText(prefix), std::string(19, 'x'));
  EXPECT_EQ(store.Block(190), store.Block(190));
  EXPECT_EQ(store.Block(192), nullptr);
  EXPECT_EQ(store.AsRead(175), nullptr);
}

// The pages work on a block, not the store: a store reports a change only when a byte of the
// field or its length moved, and reads give the text up to its NUL or, for the device, every
// byte its length counts.
TEST(Store, RowAccessorsOnABlockReportChangesAndHonourTheLength) {
  ParameterStore store;
  const ParamDef& suffix = *FindParam("suffix.user_text");
  uint32_t* block = store.Block(suffix.block);
  EXPECT_TRUE(SetRowText(block, suffix, std::string("A\0B", 3)));
  EXPECT_EQ(block[suffix.partner], 3u);
  EXPECT_EQ(RowText(block, suffix), "A");
  EXPECT_EQ(RowBytes(block, suffix), std::string("A\0B", 3));
  EXPECT_FALSE(SetRowText(block, suffix, std::string("A\0B", 3)));
  block[suffix.partner] = 2;  // a length that disagrees with the bytes is a change to mend
  EXPECT_EQ(RowBytes(block, suffix), std::string("A\0", 2));
  EXPECT_TRUE(SetRowText(block, suffix, std::string("A\0B", 3)));
  block[suffix.partner] = 999;  // never beyond the field
  EXPECT_EQ(RowBytes(block, suffix).size(), size_t{suffix.bytes});

  // A field alone keeps the length; a row without a length slot has the whole field.
  EXPECT_TRUE(SetRowField(block, suffix, "XY"));
  EXPECT_EQ(block[suffix.partner], 999u);
  const ParamDef& esn = *FindParam("device.esn");
  EXPECT_TRUE(SetRowText(store.Block(esn.block), esn, std::string(25, 'e')));
  EXPECT_EQ(RowBytes(store.Block(esn.block), esn), std::string(20, 'e'));
}

}  // namespace
}  // namespace params
