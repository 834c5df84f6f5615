// The edit control of every page and the control groups, in a real window.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "forms/control_group.h"
#include "forms/value_edit.h"
#include "support/gui/gui_test.h"

namespace {

using forms::CValueEdit;

class ValueEditTest : public testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "edit");
    edit_ = new CValueEdit(frame_, 2000);
    frame_->Show();
  }
  void TearDown() override { frame_->Destroy(); }

  wxFrame* frame_ = nullptr;
  CValueEdit* edit_ = nullptr;
};

struct TypingCase {
  CValueEdit::Mode mode;
  const char* typed;
  const char* shown;
};

TEST_F(ValueEditTest, TypingIsRewrittenIntoTheModesForm) {
  const TypingCase cases[] = {
      {CValueEdit::kDecimal, "300", "30"},  // 300 is over the maximum 255
      {CValueEdit::kDecimal, "0", ""},      // 0 empties the field
      {CValueEdit::kDecimal, "255", "255"},
      {CValueEdit::kHex, "4142", "41 42 "},  // pairs, each followed by a space
      {CValueEdit::kHex, "4 1", "4 1"},      // a lone digit before a space is a byte
      {CValueEdit::kHex, "41G", "41 "},      // an invalid character restores the last text
      {CValueEdit::kHex, "ab", "AB "},
      {CValueEdit::kText, "ABCDEFG", "ABCDE"},  // limit 5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case resets the text, mode, maximum (255), length limit (5) and stored bytes, so no
    // state from an earlier row changes how the next typing is read.
    edit_->ChangeValue("");
    edit_->SetMode(c.mode);
    edit_->SetMaximum(255);
    edit_->SetLimit(5);
    edit_->SetBytes(nullptr, 0);
    // The keys go through the window one by one, so each rewrite happens as the character arrives:
    // for "300", the third '0' would make 300, above the maximum of 255, so it is refused and "30"
    // stays.
    guitest::Type(edit_, c.typed);
    EXPECT_EQ(edit_->GetValue().utf8_string(), c.shown);
  }
}

TEST_F(ValueEditTest, ValuesAndBytesComeBackAsShown) {
  edit_->SetMode(CValueEdit::kDecimal);
  edit_->SetMaximum(255);
  // An empty decimal field reads back as 0, not as an error.
  EXPECT_EQ(edit_->GetUnsigned(), 0u);  // empty field
  edit_->SetUnsigned(300);              // over the maximum: ignored
  EXPECT_EQ(edit_->GetValue(), "");
  edit_->SetUnsigned(200);
  EXPECT_EQ(edit_->GetUnsigned(), 200u);
  // Text that is not a whole number also reads back as 0, the same as an empty field.
  edit_->ChangeValue("2x");
  EXPECT_EQ(edit_->GetUnsigned(), 0u);

  edit_->SetMode(CValueEdit::kHex);
  edit_->SetLimit(4);
  // These clear what decimal mode left in the field before hex typing starts.
  guitest::Type(edit_, "");
  edit_->ChangeValue("");
  guitest::Type(edit_, "4 1");
  uint8_t bytes[4] = {};
  // With "4 1", each lone digit followed by a space counts as a whole byte, so two bytes come
  // back: 0x04 and 0x01.
  ASSERT_EQ(edit_->GetBytes(bytes, 4), 2);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[1], 0x01);
  const uint8_t data[6] = {0x41, 0x42, 0x00, 0xFF, 0x10, 0x11};
  // The limit is 4, so of the six bytes only 41 42 00 FF are shown, each followed by a space, and
  // 10 11 are dropped.
  edit_->SetBytes(data, 6);  // at most the limit is shown
  EXPECT_EQ(edit_->GetValue(), "41 42 00 FF ");

  edit_->SetMode(CValueEdit::kText);
  edit_->SetLimit(20);
  const uint8_t text[8] = {'V', 'E', 'L', 0, 'X', 'X', 'X', 'X'};
  edit_->SetBytes(text, 8);  // text ends at its NUL
  EXPECT_EQ(edit_->GetValue(), "VEL");
  uint8_t back[3] = {};
  // Only two bytes are asked for, so back[2] must keep the 0 it started with.
  EXPECT_EQ(edit_->GetBytes(back, 2), 2);
  EXPECT_EQ(back[0], 'V');
  EXPECT_EQ(back[2], 0);
}

// AddGroup returns 1 when it adds a group and 0 when it adds none: none of the ids exist, or the
// set is full. Ids that are missing are left out, so the group holds 3001 and 3002. The box spans
// x 10 to 70 (50+20) and y 20 to 50 (40+10), giving 60 by 30. A move puts the box's corner at
// (100,100), and 3002 keeps its offset of (40,20), landing at (140,120).
TEST(ControlGroupTest, GroupsHoldOnlyControlsThatExistAndMoveTogether) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "groups");
  auto* panel = new wxPanel(frame);
  new wxStaticText(panel, 3001, "a", wxPoint(10, 20), wxSize(30, 10));
  new wxStaticText(panel, 3002, "b", wxPoint(50, 40), wxSize(20, 10));
  frame->Show();
  forms::CControlGroupSet set;
  const int missing[] = {4001, 4002};
  EXPECT_EQ(set.AddGroup(panel, missing, 2, 7), 0);
  const int present[] = {3001, 4001, 3002};
  ASSERT_EQ(set.AddGroup(panel, present, 3, 160), 1);
  const forms::ControlGroup* group = set.Find(160);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->controls.size(), 2u);
  EXPECT_EQ(group->Width(), 60);
  EXPECT_EQ(group->Height(), 30);
  set.MoveGroup(160, 100, 100);
  EXPECT_EQ(panel->FindWindow(3001)->GetPosition(), wxPoint(100, 100));
  EXPECT_EQ(panel->FindWindow(3002)->GetPosition(), wxPoint(140, 120));

  forms::CControlGroupSet full;
  // Groups 0 to kMaxGroups-1 fill the set, so the next add, with key 999, is refused.
  for (int i = 0; i < forms::CControlGroupSet::kMaxGroups; ++i)
    ASSERT_EQ(full.AddGroup(panel, present, 3, i), 1);
  EXPECT_EQ(full.AddGroup(panel, present, 3, 999), 0);
  frame->Destroy();
}

}  // namespace
