// The "Products" page on its own: what a visit leaves in the parameter model, and the two
// configuration-file buttons. Also a text control bound to its row by name, on a page of its own.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "forms/config_session.h"
#include "forms/pages/page_builder.h"
#include "forms/param_overall.h"
#include "forms/value_edit.h"
#include "params/catalogue.h"
#include "params/parameter_store.h"
#include "shell/velcon_session.h"
#include "support/gui/gui_test.h"
#include "support/gui/message_recorder.h"

namespace {

using forms::CParamOverall;
using forms::CValueEdit;

// Blocks 189 and 190 and nothing else.
class BlocksOnlySession : public forms::IConfigSession {
 public:
  // Block 189 gets 154 zeroed 32-bit slots and block 190 one; Block() returns nullptr for any
  // other id unless a test adds it to blocks.
  BlocksOnlySession() {
    blocks[189].assign(154, 0);
    blocks[190].assign(1, 0);
  }
  bool IsOpen() const override { return false; }
  int Connect(devlink::ISettingsSelector*) override { return 0; }
  int CheckConnection() override { return 0; }
  void Close() override {}
  int LinkKind() const override { return 2; }
  devlink::SerialSettings SettingsInForce() const override { return {}; }
  bool StartRead(int) override { return false; }
  bool StartWrite() override { return false; }
  bool WorkerRunning() override { return false; }
  bool WaitWorker(int) override { return true; }
  float Progress() const override { return 0; }
  bool ReadDone() const override { return true; }
  forms::WriteOutcome WriteResult() override { return {}; }
  void StopWorker() override {}
  // Looks the id up in blocks. An unknown id gives nullptr and leaves *slots as it was, and slots
  // may be null. The pointer points into the vector, so it stays valid only while that vector is
  // not resized.
  uint32_t* Block(int id, int* slots) override {
    auto it = blocks.find(id);
    if (it == blocks.end()) return nullptr;
    if (slots) *slots = static_cast<int>(it->second.size());
    return it->second.data();
  }
  bool SendProductCommand(forms::ProductCommand) override { return false; }
  bool StartSettle() override { return false; }
  bool SaveConfigFile(const std::string&, std::string*) override { return false; }
  bool LoadConfigFile(const std::string&, std::string*) override { return false; }
  bool FactoryDataMode() const override { return false; }

  // Copies the text's bytes, without its terminating NUL, starting at the first byte of slot
  // firstSlot. The bytes run on into the following slots: the 20-byte ESN at slot 11 fills bytes
  // 44 to 63, that is slots 11 to 15.
  void PutText(int firstSlot, const char* text) {
    std::memcpy(reinterpret_cast<char*>(blocks[189].data() + firstSlot), text, std::strlen(text));
  }
  // Returns count raw bytes starting at slot firstSlot, NULs included, so comparisons also check
  // the padding after a shorter text.
  std::string Bytes(int firstSlot, int count) {
    return std::string(reinterpret_cast<const char*>(blocks[189].data() + firstSlot), count);
  }

  // Slots keyed by block id. BoundTextTest adds the block its catalogue row lives in.
  std::map<int, std::vector<uint32_t>> blocks;
};

class ProductsPageTest : public testing::Test {
 protected:
  // The device is set before the page is created and initialised. record_ marks the page as a page
  // node (kind 1) so that Enter and Leave can name it in their form messages.
  void Open(forms::IConfigSession* session) {
    frame_ = new wxFrame(nullptr, wxID_ANY, "products", wxDefaultPosition, wxSize(900, 600));
    page_ = new CParamOverall;
    page_->SetDevice(session);
    ASSERT_TRUE(page_->CreatePage(frame_, wxRect(0, 0, 900, 600)));
    page_->OnInitialUpdate();
    record_.kind = 1;
    record_.form = page_;
    frame_->Show();
  }
  // frame_ stays null when Open never ran. Destroy only schedules deletion, so the pending events
  // are pumped to finish it before the next test.
  void TearDown() override {
    if (frame_) frame_->Destroy();
    guitest::PumpPending();
  }
  // As the tests use them, entering loads the controls from the session's blocks, and leaving
  // stores edits back and updates Changed().
  void Enter() { forms::SendFormMessage(page_, forms::EVT_FORM_ENTER, &record_); }
  void Leave() { forms::SendFormMessage(page_, forms::EVT_FORM_LEAVE, &record_); }
  CValueEdit* Edit(int id) { return guitest::Find<CValueEdit>(page_, id); }

  wxFrame* frame_ = nullptr;
  CParamOverall* page_ = nullptr;
  forms::NodeRecord record_;
};

// The ESN fills its whole 20-byte field with no terminator, so the check shows the page reads
// exactly 20 bytes and writes back the same ones.
TEST_F(ProductsPageTest, AVisitWithoutEditsLeavesTheIdentityAsTheDeviceReportedIt) {
  BlocksOnlySession session;
  session.PutText(11, "ABCDEFGHIJKLMNOPQRST");  // an ESN of the full 20 bytes, no NUL
  session.PutText(1, "SN0001");
  Open(&session);
  Enter();
  EXPECT_EQ(Edit(CParamOverall::kEditEsn)->GetValue(), "ABCDEFGHIJKLMNOPQRST");
  Leave();
  EXPECT_FALSE(page_->Changed());
  EXPECT_EQ(session.Bytes(11, 20), "ABCDEFGHIJKLMNOPQRST");

  // Without factory-data mode the serial number can be neither typed nor stored.
  Enter();
  // ChangeValue sets the text even in a read-only control, so the checks after Leave show that the
  // page itself refuses to store it.
  EXPECT_FALSE(Edit(CParamOverall::kEditSerial)->IsEditable());
  Edit(CParamOverall::kEditSerial)->ChangeValue("HACKED");
  Leave();
  EXPECT_EQ(session.Bytes(1, 6), "SN0001");
  EXPECT_FALSE(page_->Changed());

  // A typed ESN replaces the whole field.
  Enter();
  Edit(CParamOverall::kEditEsn)->ChangeValue("NEW");
  Leave();
  EXPECT_TRUE(page_->Changed());
  // Three typed bytes followed by 17 NULs: the rest of the 20-byte field is cleared, not left
  // holding the old text.
  EXPECT_EQ(session.Bytes(11, 20), std::string("NEW") + std::string(17, '\0'));
}

// Uses the real session, whose save writes a 1127-byte file.
TEST_F(ProductsPageTest, ConfigurationFilesAreSavedAndCheckedOnLoad) {
  guitest::ScopedWorkDir work;
  guitest::MessageRecorder messages;
  shell::CVelconSession session(0);
  Open(&session);
  const std::string saved = work.Path() + "/config.bin";
  messages.SetChosenFile(wxString::FromUTF8(saved));
  guitest::Click(page_, CParamOverall::kButtonSaveToPc);
  EXPECT_TRUE(messages.Shown("Save Sucessfully!"));
  EXPECT_EQ(std::filesystem::file_size(saved), 1127u);

  const std::string other = work.Path() + "/other.bin";
  // 11 version bytes plus 1116 NULs give the same 1127-byte length as a saved file, so only the
  // leading version text tells it apart.
  std::ofstream(other, std::ios::binary) << "1.00.00.002" << std::string(1116, '\0');
  messages.SetChosenFile(wxString::FromUTF8(other));
  guitest::Click(page_, CParamOverall::kButtonLoadFromPc);
  EXPECT_TRUE(messages.Shown("It's not the Same Version!"));

  messages.Clear();
  // An empty file name is how the recorder's file dialog cancels.
  messages.SetChosenFile(wxString());  // the user cancels: nothing happens
  guitest::Click(page_, CParamOverall::kButtonLoadFromPc);
  EXPECT_TRUE(messages.Messages().empty());
}

// A session whose general read left settings unread.
class IncompleteSession : public BlocksOnlySession {
 public:
  // Reports the general read as left incomplete.
  std::vector<int> IncompleteSections() const override { return {forms::kReadAll}; }
  // Records the chosen path and reports success without writing any file.
  bool SaveConfigFile(const std::string& path, std::string*) override {
    savedTo = path;
    return true;
  }
  std::string savedTo;
};

TEST_F(ProductsPageTest, SavingSettingsThatWereNeverReadAsksFirst) {
  guitest::MessageRecorder messages;
  IncompleteSession session;
  Open(&session);
  messages.SetChosenFile("config.bin");
  // NO must come first: savedTo is never reset, so after a YES the NO case could not show that
  // nothing was saved.
  for (int answer : {wxNO, wxYES}) {
    messages.Clear();
    messages.SetAnswer(answer);
    guitest::Click(page_, CParamOverall::kButtonSaveToPc);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].text.StartsWith("Some settings could not be read"));
    EXPECT_EQ(session.savedTo, answer == wxYES ? "config.bin" : "") << answer;
  }
}

// A text bound by name loads and stores through its row: the text with its length, cut to
// what the row holds, and a change only when a byte or the length moved.
TEST(BoundTextTest, ATextControlStoresThroughItsRowWithItsLength) {
  BlocksOnlySession session;
  // Dereferenced without a check; the catalogue is expected to hold this row.
  const params::ParamDef& suffix = *params::FindParam("suffix.user_text");
  // The block is sized to the catalogue's slot count, so every offset the row uses lies inside it.
  session.blocks[suffix.block].assign(params::BlockSlotCount(suffix.block), 0);
  uint32_t* block = session.blocks[suffix.block].data();
  std::memcpy(reinterpret_cast<char*>(block) + suffix.byteOffset, "ABC", 3);
  // The text's length, 3, goes in the row's partner slot.
  block[suffix.partner] = 3;

  auto* frame = new wxFrame(nullptr, wxID_ANY, "bound text");
  constexpr int kEdit = 3001;
  forms::ControlSpec text;
  text.id = kEdit;
  text.kind = forms::ControlKind::kText;
  text.bind = forms::pages::Bound("suffix.user_text");
  auto* page = new forms::CLeafForm("Bound", {text});
  page->SetDevice(&session);
  ASSERT_TRUE(page->CreatePage(frame, wxRect(0, 0, 400, 300)));
  page->OnInitialUpdate();
  frame->Show();
  forms::NodeRecord record;
  record.kind = 1;
  record.form = page;
  forms::SendFormMessage(page, forms::EVT_FORM_ENTER, &record);
  auto* edit = guitest::Find<CValueEdit>(page, kEdit);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetValue(), "ABC");

  // Leaving after an unedited visit must not count as a change.
  forms::SendFormMessage(page, forms::EVT_FORM_LEAVE, &record);  // as shown: nothing changes
  EXPECT_FALSE(page->Changed());
  forms::SendFormMessage(page, forms::EVT_FORM_ENTER, &record);
  edit->Clear();
  // 30 characters are typed, but the editor accepts only suffix.max of them. The stored length is
  // then max, and RowText gives max 'x's.
  guitest::Type(edit, std::string(30, 'x'));  // the editor stops at the row's limit
  forms::SendFormMessage(page, forms::EVT_FORM_LEAVE, &record);
  EXPECT_TRUE(page->Changed());
  EXPECT_EQ(block[suffix.partner], suffix.max);
  EXPECT_EQ(params::RowText(block, suffix), std::string(suffix.max, 'x'));
  // Without a fixture, the frame is destroyed and its deletion pumped here.
  frame->Destroy();
  guitest::PumpPending();
}

}  // namespace
