// Every configuration page driven in one Velcon frame against scanner-sim on COM3: the values
// read from the device appear, each kind of control stores into its slot, the tree title gets
// its "*", and Save sends exactly the setting codes of the change (as the simulator records
// them). Then the edge cases of the pages, "Load Default Code ID", and screenshots.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gdicmn.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/treectrl.h>

#include "forms/config_form_view.h"
#include "forms/config_session.h"
#include "forms/form_events.h"
#include "forms/pages/code_id_list.h"
#include "forms/pages/format_pages.h"
#include "forms/pages/interface_pages.h"
#include "forms/value_edit.h"
#include "params/catalogue.h"
#include "platform/process.h"
#include "shell/device_select_dlg.h"
#include "shell/language.h"
#include "shell/main_frame.h"
#include "shell/velcon_session.h"
#include "support/gui/device_dialog.h"
#include "support/gui/gui_test.h"
#include "support/gui/message_recorder.h"
#include "support/sim_process.h"

namespace {

using Dlg = shell::CDeviceSelectDlg;
using forms::CInterfaceView;
using forms::CPrefix;
using forms::CValueEdit;

// The simulator's record of a message with control characters: upper-case hex pairs.
std::string RecordedHex(const std::string& bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

CValueEdit* EditOf(wxWindow* page, int id) {
  return guitest::Find<CValueEdit>(page, id);
}
void Retype(wxWindow* page, int id, const std::string& text) {
  CValueEdit* edit = EditOf(page, id);
  ASSERT_NE(edit, nullptr) << id;
  edit->Clear();
  guitest::Type(edit, text);
}
std::string Shown(wxWindow* page, int id) {
  auto* edit = guitest::Find<wxTextCtrl>(page, id);
  return edit ? edit->GetValue().utf8_string() : "<none>";
}
bool Checked(wxWindow* page, int id) {
  auto* box = guitest::Find<wxCheckBox>(page, id);
  return box && box->GetValue();
}
bool RadioOn(wxWindow* page, int id) {
  auto* radio = guitest::Find<wxRadioButton>(page, id);
  return radio && radio->GetValue();
}
int Selection(wxWindow* page, int id) {
  auto* list = guitest::Find<wxChoice>(page, id);
  return list ? list->GetSelection() : -2;
}

// One simulator and one connected frame for the whole suite.
struct Shared {
  std::unique_ptr<guitest::ScopedWorkDir> work;
  std::unique_ptr<testsupport::SimProcess> sim;
  std::unique_ptr<guitest::MessageRecorder> messages;
  shell::CMainFrame* frame = nullptr;
  std::string comDir, record;
};
Shared* g_shared = nullptr;

class PagesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_shared = new Shared;
    g_shared->work = std::make_unique<guitest::ScopedWorkDir>();
    g_shared->comDir = g_shared->work->Path() + "/com";
    g_shared->record = g_shared->work->Path() + "/record.txt";
    ::mkdir(g_shared->comDir.c_str(), 0700);
    ::setenv("VELCON_COM_DIR", g_shared->comDir.c_str(), 1);
    g_shared->messages = std::make_unique<guitest::MessageRecorder>();
    g_shared->sim = std::make_unique<testsupport::SimProcess>();
    g_shared->sim->Start({"--link", g_shared->comDir + "/com3", "--record", g_shared->record});
    g_shared->frame = NewFrame();
  }
  static void TearDownTestSuite() {
    if (g_shared->frame) g_shared->frame->Destroy();
    guitest::PumpPending();
    g_shared->sim.reset();
    g_shared->messages.reset();
    g_shared->work.reset();
    ::unsetenv("VELCON_COM_DIR");
    delete g_shared;
    g_shared = nullptr;
  }

  static shell::CMainFrame* NewFrame() {
    auto* frame = new shell::CMainFrame(std::make_unique<shell::CVelconSession>(0), {});
    frame->SetSize(800, 600);
    frame->Show();
    guitest::PumpPending();
    return frame;
  }

  static bool Connect(shell::CMainFrame* frame) {
    guitest::WhenModal(guitest::ChooseCom3);
    frame->OnConnect();
    return guitest::PumpUntil([frame] { return !frame->View()->Reading(); }, 30000) &&
           frame->View()->Connected();
  }

  void SetUp() override {
    ASSERT_NE(g_shared->frame, nullptr);
    if (!View()->Connected()) {
      ASSERT_TRUE(Connect(g_shared->frame));
    }
  }

  static forms::CConfigFormView* View() { return g_shared->frame->View(); }

  static int IndexOf(const std::string& title) {
    const auto& nodes = View()->Nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
      std::string plain = nodes[i].title.utf8_string();
      if (!plain.empty() && plain.back() == '*') plain.pop_back();
      if (plain == title || nodes[i].form->PageTitle().utf8_string() == title)
        return static_cast<int>(i);
    }
    return -1;
  }
  static forms::COVChildFormView* Page(const std::string& title) {
    const int index = IndexOf(title);
    return index < 0 ? nullptr : View()->Nodes()[static_cast<size_t>(index)].form;
  }
  static wxString TitleOf(const std::string& title) {
    const int index = IndexOf(title);
    return index < 0 ? wxString() : View()->Nodes()[static_cast<size_t>(index)].title;
  }
  static void Select(const std::string& title) {
    const int index = IndexOf(title);
    ASSERT_GE(index, 0) << title;
    View()->Tree()->SelectItem(View()->Nodes()[static_cast<size_t>(index)].item);
    guitest::PumpPending();
  }
  static uint32_t* Block(int id) { return View()->Nodes()[0].form->GetDevice()->Block(id); }
  // Stores the shown page back and loads it again, as leaving and re-entering does.
  static void Refresh(forms::COVChildFormView* page) {
    forms::SendFormMessage(page, forms::EVT_FORM_REFRESH);
  }
  static void Leave(const std::string& title) {
    const int index = IndexOf(title);
    forms::NodeRecord& record =
        const_cast<forms::NodeRecord&>(View()->Nodes()[static_cast<size_t>(index)]);
    forms::SendFormMessage(record.form, forms::EVT_FORM_LEAVE, &record);
  }

  static std::string Record() { return guitest::ReadFile(g_shared->record); }
  // Saves and returns what the simulator received meanwhile, one message a line.
  // What a save sent besides its queries (the read for the backup before it and the read-back
  // after it).
  static std::vector<std::string> Save() {
    const size_t before = Record().size();
    g_shared->messages->Clear();
    g_shared->frame->OnSaveToDevice();
    EXPECT_TRUE(guitest::PumpUntil([] { return !View()->Writing(); }, 20000));
    std::vector<std::string> sent;
    for (const std::string& line : Lines(Record().substr(before)))
      if (line.rfind("7E 00 00 ", 0) != 0 || line.substr(12, 3) != "33 ") sent.push_back(line);
    return sent;
  }
};

// Every bound control of a page shows the value of its slot.
void ExpectControlsShowBlock(forms::CLeafForm* page) {
  for (const forms::ControlSpec& controlSpec : page->Table()) {
    if (controlSpec.bind.block == 0) continue;
    const uint32_t value = page->GetDevice()->Block(controlSpec.bind.block)[controlSpec.bind.slot];
    wxWindow* control = page->FindWindow(controlSpec.id);
    ASSERT_NE(control, nullptr) << controlSpec.id;
    switch (controlSpec.kind) {
      case forms::ControlKind::kCheckBox:
        EXPECT_EQ(static_cast<wxCheckBox*>(control)->GetValue(), value != 0) << controlSpec.id;
        break;
      case forms::ControlKind::kRadio:
        EXPECT_EQ(static_cast<wxRadioButton*>(control)->GetValue(), value == controlSpec.bind.value)
            << controlSpec.id;
        break;
      case forms::ControlKind::kDecimal:
        if (value <= controlSpec.maximum) {
          EXPECT_EQ(static_cast<CValueEdit*>(control)->GetUnsigned(), value) << controlSpec.id;
        }
        break;
      case forms::ControlKind::kChoice:
        if (value < static_cast<wxChoice*>(control)->GetCount()) {
          EXPECT_EQ(static_cast<wxChoice*>(control)->GetSelection(), static_cast<int>(value))
              << controlSpec.id;
        }
        break;
      default:
        break;
    }
  }
}

// The catalogue row of a block slot, or nullptr.
const params::ParamDef* RowAt(int block, int slot) {
  for (const params::ParamDef& def : params::Catalogue())
    if (def.block == block && def.slot == slot) return &def;
  return nullptr;
}

// Every setting control that can be used is bound to a catalogue parameter (a misspelt name
// would leave it unbound), except the display switches, and a decimal edit admits exactly what
// the catalogue (and so velcon-cli) admits; captions and help texts are translated.
void ExpectBoundAndTranslated(forms::CLeafForm* page) {
  for (const forms::ControlSpec& controlSpec : page->Table()) {
    wxWindow* control = page->FindWindow(controlSpec.id);
    ASSERT_NE(control, nullptr) << controlSpec.id;
    const bool setting = controlSpec.kind == forms::ControlKind::kCheckBox ||
                         controlSpec.kind == forms::ControlKind::kRadio ||
                         controlSpec.kind == forms::ControlKind::kDecimal;
    const bool displaySwitch =
        dynamic_cast<forms::CUserTextForm*>(page) &&
        (controlSpec.id == CPrefix::kCheckHex || controlSpec.id == forms::CSuffix::kCheckHex);
    if (setting && !controlSpec.disabled && !displaySwitch) {
      EXPECT_NE(controlSpec.bind.block, 0) << controlSpec.id;
    }
    if (controlSpec.kind == forms::ControlKind::kDecimal && controlSpec.bind.block != 0) {
      const params::ParamDef* row = RowAt(controlSpec.bind.block, controlSpec.bind.slot);
      ASSERT_NE(row, nullptr) << controlSpec.id;
      EXPECT_EQ(controlSpec.maximum, row->max) << controlSpec.id;
    }
    // A bound list or radio offers only values its row admits.
    if ((controlSpec.kind == forms::ControlKind::kChoice ||
         controlSpec.kind == forms::ControlKind::kRadio) &&
        controlSpec.bind.block != 0) {
      const params::ParamDef* row = RowAt(controlSpec.bind.block, controlSpec.bind.slot);
      ASSERT_NE(row, nullptr) << controlSpec.id;
      if (controlSpec.kind == forms::ControlKind::kChoice) {
        EXPECT_LE(controlSpec.items.size(), size_t{row->max} + 1) << controlSpec.id;
      } else {
        EXPECT_GE(controlSpec.bind.value, row->min) << controlSpec.id;
        EXPECT_LE(controlSpec.bind.value, row->max) << controlSpec.id;
      }
    }
    if (controlSpec.tooltip) {
      EXPECT_EQ(control->GetToolTipText(),
                wxGetTranslation(wxString::FromUTF8(controlSpec.tooltip)))
          << controlSpec.id;
    }
    if (controlSpec.caption && controlSpec.kind != forms::ControlKind::kLabel) {
      EXPECT_EQ(control->GetLabel(), wxGetTranslation(wxString::FromUTF8(controlSpec.caption)))
          << controlSpec.id;
    }
  }
}

// No two controls a page shows lie on each other (a box only frames its controls).
void ExpectNothingOverlaps(wxWindow* page) {
  std::vector<wxWindow*> shown;
  for (wxWindow* child : page->GetChildren())
    if (child->IsShown() && !dynamic_cast<wxStaticBox*>(child)) shown.push_back(child);
  for (size_t a = 0; a < shown.size(); ++a)
    for (size_t b = a + 1; b < shown.size(); ++b)
      EXPECT_FALSE(shown[a]->GetRect().Intersects(shown[b]->GetRect()))
          << shown[a]->GetId() << " and " << shown[b]->GetId();
}

// One change per page, one kind of control after another.
struct PageChange {
  const char* page;
  // What the page shows of the simulator's factory state before the change.
  std::function<void(wxWindow*)> shownFromDevice;
  std::function<void(wxWindow*)> change;
  int block, slot;
  uint32_t stored;
  std::string codes;  // the set batch as the simulator records it
};

const std::vector<PageChange>& Changes() {
  static const std::vector<PageChange> changes = {
      // check box
      {"128 Family", [](wxWindow* p) { EXPECT_TRUE(Checked(p, 1119)); },
       [](wxWindow* p) { guitest::SetCheck(p, 1119, false); }, 179, 0, 0, "QXT0400010;"},
      // multiple-selection list: the fixed length 14 is entry 6
      {"25 Family",
       [](wxWindow* p) {
         EXPECT_TRUE(Checked(p, 1150));
         EXPECT_EQ(Shown(p, 1021), "48");
       },
       [](wxWindow* p) { guitest::Find<wxListBox>(p, 1053)->SetSelection(6); }, 180, 4, 1u << 6,
       "QXT0405170=0x0E;"},
      // radio group
      {"EAN/UPC/Bookland",
       [](wxWindow* p) {
         EXPECT_TRUE(Checked(p, 1057));
         EXPECT_TRUE(RadioOn(p, 1068));
       },
       [](wxWindow* p) { guitest::ChooseRadio(p, 1069); }, 176, 25, 1, "QXT0416040;"},
      // decimal edit
      {"Code39/Code93/Codabar/CodeZ", [](wxWindow* p) { EXPECT_EQ(Shown(p, 1102), "48"); },
       [](wxWindow* p) { Retype(p, 1102, "60"); }, 178, 6, 60, "QXT0408040=060;"},
      {"RSS/Code11/MSI/Plessey",
       [](wxWindow* p) {
         EXPECT_TRUE(Checked(p, 1108));
         EXPECT_FALSE(Checked(p, 1081));
         EXPECT_EQ(Shown(p, 1088), "48");
       },
       [](wxWindow* p) { guitest::SetCheck(p, 1081, true); }, 177, 7, 1, "QXT0419020;"},
      {"Composite Code", [](wxWindow* p) { EXPECT_FALSE(Checked(p, 1244)); },
       [](wxWindow* p) { guitest::SetCheck(p, 1244, true); }, 181, 0, 1, "QXT0414020;"},
      // a 2D length beyond the 1D limit
      {"2D Code", [](wxWindow* p) { EXPECT_EQ(Shown(p, 1005), "2710"); },
       [](wxWindow* p) { Retype(p, 1005, "2000"); }, 182, 20, 2000, "QXT0501040=02000;"},
      {"OCR", [](wxWindow* p) { EXPECT_FALSE(Checked(p, 2027)); },
       [](wxWindow* p) { guitest::SetCheck(p, 2027, true); }, 183, 0, 1, "QXT0600020;"},
      {"Working Mode",
       [](wxWindow* p) {
         EXPECT_TRUE(RadioOn(p, 1205));
         EXPECT_EQ(Shown(p, 2107), "3000");
       },
       [](wxWindow* p) { guitest::ChooseRadio(p, 1207); }, 187, 0, 1, "QXT0302010;"},
      // text editor
      {"Prefix", [](wxWindow* p) { EXPECT_FALSE(Checked(p, CPrefix::kCheckUserPrefix)); },
       [](wxWindow* p) {
         guitest::SetCheck(p, CPrefix::kCheckUserPrefix, true);
         Retype(p, CPrefix::kEditContent, "AB");
       },
       185, 9, 2, "QXT0305010;0300000=\"AB\";"},
      // hex editor
      {"Suffix", [](wxWindow* p) { EXPECT_FALSE(Checked(p, forms::CSuffix::kCheckEnable)); },
       [](wxWindow* p) {
         guitest::SetCheck(p, forms::CSuffix::kCheckEnable, true);
         guitest::SetCheck(p, forms::CSuffix::kCheckHex, true);
         Retype(p, forms::CSuffix::kEditContent, "4142");
       },
       184, 7, 2, "QXT0306010;0301000=\"AB\";"},
      // drop-down list: the second terminator becomes HT
      {"Stop Suffix",
       [](wxWindow* p) {
         EXPECT_TRUE(Checked(p, 1201));
         EXPECT_EQ(Selection(p, 2129), 0x0D);
         EXPECT_EQ(Selection(p, 2130), 0x0A);
       },
       [](wxWindow* p) { guitest::Choose(p, 2130, 0x09); }, 186, 2, 9,
       RecordedHex("QXT0310000=\"\r\t\";")},
  };
  return changes;
}

TEST_F(PagesTest, EveryPageShowsTheDeviceStoresItsChangeAndSavesExactlyItsCodes) {
  for (const PageChange& row : Changes()) {
    SCOPED_TRACE(row.page);
    Select(row.page);
    auto* page = dynamic_cast<forms::CLeafForm*>(Page(row.page));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(View()->ShownPage(), page);
    ExpectControlsShowBlock(page);
    ExpectNothingOverlaps(page);
    ExpectBoundAndTranslated(page);
    row.shownFromDevice(page);

    row.change(page);
    Select("Products");
    EXPECT_EQ(Block(row.block)[row.slot], row.stored);
    EXPECT_EQ(TitleOf(row.page), wxGetTranslation(wxString::FromUTF8(row.page)) + "*");

    EXPECT_EQ(Save(), std::vector<std::string>{row.codes});
    EXPECT_TRUE(g_shared->messages->Shown("Save Successfully!"))
        << (g_shared->messages->Messages().empty()
                ? std::string("no message")
                : g_shared->messages->Messages()[0].text.utf8_string());
    EXPECT_EQ(TitleOf(row.page), wxGetTranslation(wxString::FromUTF8(row.page)));
  }
}

// Puts blocks back as they were, so that a test that edits the model directly leaves nothing for
// a later save to send.
class BlockGuard {
 public:
  BlockGuard(std::initializer_list<int> ids) {
    for (int id : ids) {
      const int slots = [&] {
        int count = 0;
        View()->Nodes()[0].form->GetDevice()->Block(id, &count);
        return count;
      }();
      saved_.push_back({id, std::vector<uint32_t>(Block(id), Block(id) + slots)});
    }
  }
  ~BlockGuard() {
    for (auto& [id, values] : saved_) std::copy(values.begin(), values.end(), Block(id));
    // The pages show the model again, so that leaving them stores nothing of the test.
    for (const forms::NodeRecord& record : View()->Nodes())
      forms::SendFormMessage(record.form, forms::EVT_FORM_REFRESH);
  }

 private:
  static forms::CConfigFormView* View() { return g_shared->frame->View(); }
  static uint32_t* Block(int id) { return View()->Nodes()[0].form->GetDevice()->Block(id); }
  std::vector<std::pair<int, std::vector<uint32_t>>> saved_;
};

void SetText(uint32_t* block, int slot, const std::string& text, int fieldBytes) {
  auto* bytes = reinterpret_cast<char*>(block + slot);
  std::fill(bytes, bytes + fieldBytes, 0);
  std::copy(text.begin(), text.end(), bytes);
}
std::string TextAt(const uint32_t* block, int slot, int fieldBytes) {
  const auto* bytes = reinterpret_cast<const char*>(block + slot);
  return std::string(bytes, strnlen(bytes, static_cast<size_t>(fieldBytes)));
}

forms::CLeafForm* Leaf(forms::COVChildFormView* page) {
  return dynamic_cast<forms::CLeafForm*>(page);
}

TEST_F(PagesTest, LengthFieldsKeepWhatTheyCannotShow) {
  BlockGuard guard({179, 180, 182});
  Select("128 Family");
  forms::COVChildFormView* code128 = Page("128 Family");
  Retype(code128, 1124, "200");
  EXPECT_EQ(Shown(code128, 1124), "20");

  // A Normal ITF max length of 128 came from the device: the field never shows it, so storing
  // the page must not overwrite it, whatever the field holds.
  forms::COVChildFormView* itf = Page("25 Family");
  Select("25 Family");
  Block(180)[6] = 128;
  Refresh(itf);
  Retype(itf, 1021, "50");
  // Fixed lengths 2 and 64 are the first and the last entry of the list.
  auto* lengths = guitest::Find<wxListBox>(itf, 1053);
  ASSERT_EQ(lengths->GetCount(), 32u);
  EXPECT_EQ(lengths->GetString(31), "64");
  for (unsigned k = 0; k < 32; ++k) lengths->Deselect(static_cast<int>(k));
  lengths->SetSelection(0);
  lengths->SetSelection(31);
  Leave("25 Family");
  EXPECT_EQ(Block(180)[6], 128u);
  EXPECT_EQ(Block(180)[4], 1u | (1u << 31));

  // A PDF417 max length of 2710 is within the 2D limit: it loads and stores unchanged.
  forms::COVChildFormView* twoD = Page("2D Code");
  Select("2D Code");
  Block(182)[20] = 2710;
  Refresh(twoD);
  EXPECT_EQ(Shown(twoD, 1005), "2710");
  const bool changedBefore = Leaf(twoD)->Changed();
  Leave("2D Code");
  EXPECT_EQ(Block(182)[20], 2710u);
  EXPECT_EQ(Leaf(twoD)->Changed(), changedBefore);
  // The "Read Num:" rows have no setting behind them and stay disabled.
  for (int id : {1175, 1176, 1191, 1195, 1182, 1184, 1194, 1196, 1187, 1188, 1199, 1200})
    EXPECT_FALSE(twoD->FindWindow(id)->IsEnabled()) << id;
  // Controls of settings without a code of their own are disabled.
  EXPECT_FALSE(itf->FindWindow(1158)->IsEnabled());
  EXPECT_FALSE(code128->FindWindow(1016)->IsEnabled());
  EXPECT_TRUE(code128->FindWindow(1119)->IsEnabled());
}

TEST_F(PagesTest, CodeIdListShowsValidIdsAndEditsThemInPlace) {
  BlockGuard guard({185});
  Select("Prefix");
  auto* prefix = dynamic_cast<CPrefix*>(Page("Prefix"));
  ASSERT_NE(prefix, nullptr);
  auto entry = [](int type) {
    return reinterpret_cast<char*>(Block(185) + CPrefix::kFirstCodeIdSlot) + type * 3;
  };
  std::copy_n("j\0", 3, entry(2));   // Code 128
  std::copy_n("x\0", 3, entry(12));  // a code type without a name
  std::copy_n("1a", 3, entry(5));    // EAN-13 with a digit: not a code ID
  Refresh(prefix);
  forms::CCodeIdList* list = prefix->CodeIdList();
  int code128Row = -1;
  for (size_t row = 0; row < list->Rows().size(); ++row) {
    EXPECT_NE(list->Rows()[row].codeType, 12);
    EXPECT_NE(list->Rows()[row].codeType, 5);
    if (list->Rows()[row].codeType == 2) code128Row = static_cast<int>(row);
  }
  ASSERT_GE(code128Row, 0);
  EXPECT_EQ(list->GetItemText(code128Row, 0), "Code 128");
  EXPECT_EQ(list->GetItemText(code128Row, 1), "j");

  ASSERT_TRUE(list->OpenEditor(code128Row));
  wxTextCtrl* editor = list->Editor();
  EXPECT_EQ(editor->GetId(), forms::CCodeIdList::kEditorId);
  EXPECT_TRUE(editor->IsShown());
  // A digit is dropped by the editor; a letter goes on to the control.
  auto keyEaten = [editor](int key) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = key;
    event.SetEventObject(editor);
    return editor->GetEventHandler()->ProcessEvent(event);
  };
  EXPECT_TRUE(keyEaten('5'));
  EXPECT_FALSE(keyEaten('k'));
  // A third letter does not fit.
  editor->ChangeValue("ab");
  editor->SetInsertionPointEnd();
  editor->WriteText("c");
  EXPECT_EQ(editor->GetValue(), "ab");

  // An emptied cell stores an empty code ID, and the type has no row the next time.
  editor->ChangeValue("");
  list->CommitEditor();
  EXPECT_FALSE(editor->IsShown());
  EXPECT_EQ(list->GetItemText(code128Row, 1), "");
  Leave("Prefix");
  EXPECT_EQ(std::string(entry(2), 3), std::string(3, '\0'));
  EXPECT_TRUE(prefix->Changed());
  Refresh(prefix);
  for (const auto& row : list->Rows()) EXPECT_NE(row.codeType, 2);
}

TEST_F(PagesTest, UserTextShowsAsTextOrHex) {
  BlockGuard guard({184, 185});
  Select("Prefix");
  forms::COVChildFormView* prefix = Page("Prefix");
  guitest::SetCheck(prefix, CPrefix::kCheckUserPrefix, true);
  EXPECT_TRUE(prefix->FindWindow(CPrefix::kEditContent)->IsEnabled());
  Retype(prefix, CPrefix::kEditContent, "ABC");
  guitest::SetCheck(prefix, CPrefix::kCheckHex, true);
  EXPECT_EQ(Shown(prefix, CPrefix::kEditContent), "41 42 43 ");
  guitest::SetCheck(prefix, CPrefix::kCheckHex, false);
  EXPECT_EQ(Shown(prefix, CPrefix::kEditContent), "ABC");
  // Clearing the text stores length 0 and an all-zero text.
  Retype(prefix, CPrefix::kEditContent, "");
  Leave("Prefix");
  EXPECT_EQ(Block(185)[9], 0u);
  for (int slot = 3; slot <= 7; ++slot) EXPECT_EQ(Block(185)[slot], 0u) << slot;
  guitest::SetCheck(prefix, CPrefix::kCheckUserPrefix, false);
  EXPECT_FALSE(prefix->FindWindow(CPrefix::kEditContent)->IsEnabled());

  // Bytes that are no text (here 0xFF) survive a visit in text display and show in hex.
  Select("Suffix");
  forms::COVChildFormView* suffix = Page("Suffix");
  SetText(Block(184), 1,
          "\xFF"
          "A",
          24);
  Block(184)[7] = 2;
  Refresh(suffix);
  Leave("Suffix");
  EXPECT_EQ(TextAt(Block(184), 1, 24),
            "\xFF"
            "A");
  EXPECT_EQ(Block(184)[7], 2u);
  guitest::SetCheck(suffix, forms::CSuffix::kCheckEnable, true);
  guitest::SetCheck(suffix, forms::CSuffix::kCheckHex, true);
  EXPECT_EQ(Shown(suffix, forms::CSuffix::kEditContent), "FF 41 ");

  // In hex display no more than the suffix field's 20 bytes are stored.
  std::string hex;
  for (int i = 0; i < 25; ++i) hex += "4" + std::to_string(i % 10);
  Retype(suffix, forms::CSuffix::kEditContent, hex);
  Leave("Suffix");
  EXPECT_EQ(Block(184)[7], 20u);
  EXPECT_EQ(TextAt(Block(184), 1, 24), "@ABCDEFGHI@ABCDEFGHI");
  guitest::SetCheck(suffix, forms::CSuffix::kCheckHex, false);
}

TEST_F(PagesTest, ConnectMethodShowsTheGroupOfItsTypeAndMapsTheSerialLists) {
  BlockGuard guard({188});
  Select("Connect method");
  forms::COVChildFormView* page = Page("Connect method");
  uint32_t* block = Block(188);
  auto shown = [page](int box) { return page->FindWindow(box)->IsShown(); };
  block[0] = 2;
  Refresh(page);
  EXPECT_TRUE(shown(CInterfaceView::kBoxKeyboard));
  ExpectNothingOverlaps(page);
  block[0] = 4;
  Refresh(page);
  ExpectNothingOverlaps(page);
  EXPECT_TRUE(shown(CInterfaceView::kBoxBluetooth));
  EXPECT_FALSE(shown(CInterfaceView::kBoxSerial));
  EXPECT_FALSE(shown(CInterfaceView::kBoxKeyboard));
  block[0] = 1;
  Refresh(page);
  EXPECT_FALSE(shown(CInterfaceView::kBoxBluetooth));
  EXPECT_FALSE(shown(CInterfaceView::kBoxSerial));
  EXPECT_FALSE(shown(CInterfaceView::kBoxKeyboard));
  guitest::ChooseRadio(page, CInterfaceView::kRadioRs232);
  EXPECT_TRUE(shown(CInterfaceView::kBoxSerial));
  // The three groups share one place beside the radios.
  EXPECT_EQ(page->FindWindow(CInterfaceView::kBoxSerial)->GetPosition(),
            page->FindWindow(CInterfaceView::kBoxBluetooth)->GetPosition());
  EXPECT_GT(page->FindWindow(CInterfaceView::kBoxSerial)->GetPosition().x,
            page->FindWindow(CInterfaceView::kBoxConnect)->GetRect().GetRight());

  // RS232 at a rate the list lacks, parity 1 (even) and a stroke delay of 100 ms.
  block[0] = 0;
  block[1] = 230400;
  block[3] = 1;
  block[6] = 100;
  Refresh(page);
  EXPECT_EQ(guitest::Find<wxChoice>(page, CInterfaceView::kListBaud)->GetStringSelection(),
            "14400");
  EXPECT_EQ(guitest::Find<wxChoice>(page, CInterfaceView::kListParity)->GetStringSelection(),
            "Even");
  EXPECT_EQ(guitest::Find<wxChoice>(page, CInterfaceView::kListStrokeDelay)->GetStringSelection(),
            "40");
  guitest::Choose(page, CInterfaceView::kListParity, 1);  // "Odd"
  Leave("Connect method");
  EXPECT_EQ(block[1], 14400u);
  EXPECT_EQ(block[3], 2u);
  EXPECT_EQ(block[6], 40u);
  EXPECT_TRUE(Leaf(page)->Changed());

  // The serial lists mean nothing for the data pipe: they store nothing.
  block[0] = 1;
  block[1] = 9600;
  Refresh(page);
  guitest::Choose(page, CInterfaceView::kListBaud, 0);
  Leave("Connect method");
  EXPECT_EQ(block[1], 9600u);

  // A Bluetooth name of 20 characters shows 16, and stays whole unless it is edited.
  block[0] = 4;
  SetText(block, 13, "ABCDEFGHIJKLMNOPQRST", 24);
  block[19] = 20;
  Refresh(page);
  EXPECT_EQ(Shown(page, CInterfaceView::kEditName), "ABCDEFGHIJKLMNOP");
  Leave("Connect method");
  EXPECT_EQ(TextAt(block, 13, 24), "ABCDEFGHIJKLMNOPQRST");
  Retype(page, CInterfaceView::kEditName, "SCANNER-7");
  Leave("Connect method");
  EXPECT_EQ(TextAt(block, 13, 24), "SCANNER-7");
  EXPECT_EQ(block[19], 9u);
}

TEST_F(PagesTest, LoadDefaultCodeIdRestoresTheDeviceTable) {
  Select("Prefix");
  auto* prefix = dynamic_cast<CPrefix*>(Page("Prefix"));
  forms::CCodeIdList* list = prefix->CodeIdList();
  auto rowOf = [list](int type) {
    for (size_t row = 0; row < list->Rows().size(); ++row)
      if (list->Rows()[row].codeType == type) return static_cast<int>(row);
    return -1;
  };
  const int code128 = rowOf(2);
  ASSERT_GE(code128, 0);
  ASSERT_TRUE(list->OpenEditor(code128));
  list->Editor()->ChangeValue("k");
  list->CommitEditor();
  Select("Products");
  EXPECT_EQ(Save(), std::vector<std::string>{"QXT0004020=\"k\";"});

  Select("Prefix");
  const size_t before = Record().size();
  guitest::Click(prefix, CPrefix::kButtonLoadDefaultCodeId);
  EXPECT_EQ(Lines(Record().substr(before)).at(0), "FWL1851743;");
  ASSERT_GE(rowOf(2), 0);
  EXPECT_EQ(list->GetItemText(rowOf(2), 1), "j");
  // The table read back is what the device holds: nothing is left to save.
  Select("Products");
  for (const std::string& line : Save()) EXPECT_EQ(line.find("QXT"), std::string::npos) << line;
}

TEST_F(PagesTest, AnInterfaceChangeGoesOutInItsOwnBatch) {
  Select("Connect method");
  forms::COVChildFormView* page = Page("Connect method");
  guitest::Choose(page, CInterfaceView::kListBaud, 3);  // 19200
  Select("Products");
  EXPECT_EQ(Block(188)[1], 19200u);
  const size_t before = Record().size();
  Save();
  // The device takes the batch, answers and drops the line; the program shows the link closed.
  EXPECT_TRUE(guitest::PumpUntil(
      [before] { return Record().find("0100050;", before) != std::string::npos; }, 5000))
      << Record().substr(before);
  EXPECT_TRUE(g_shared->messages->Shown("Changing the interface, reconnect the device!"));
}

TEST_F(PagesTest, APageLargerThanTheWindowScrolls) {
  Select("2D Code");
  forms::COVChildFormView* page = Page("2D Code");
  int stepX = 0, stepY = 0;
  page->GetScrollPixelsPerUnit(&stepX, &stepY);
  EXPECT_GT(stepY, 0);
  // At 800 x 600 the 2D page is wider than the room beside the tree; every control stays
  // inside the area the page scrolls over.
  EXPECT_GT(page->GetVirtualSize().x, page->GetClientSize().x);
  const wxRect area(wxPoint(0, 0), page->GetVirtualSize());
  for (wxWindow* child : page->GetChildren())
    if (child->IsShown()) {
      EXPECT_TRUE(area.Contains(child->GetRect())) << child->GetId();
    }
}

void SaveScreen(wxWindow* window, const std::string& name) {
  guitest::Screenshot(window, name);
}

// With VELCON_SCREENSHOTS=DIR: every page at the normal size and maximised, in English and in
// Chinese, for a person to look at.
TEST_F(PagesTest, ScreenshotsOfEveryPage) {
  if (!std::getenv("VELCON_SCREENSHOTS")) GTEST_SKIP() << "VELCON_SCREENSHOTS is not set";
  const char* kPages[] = {"Connect method",
                          "Working Mode",
                          "128 Family",
                          "25 Family",
                          "EAN/UPC/Bookland",
                          "Code39/Code93/Codabar/CodeZ",
                          "RSS/Code11/MSI/Plessey",
                          "Composite Code",
                          "2D Code",
                          "OCR",
                          "Prefix",
                          "Suffix",
                          "Stop Suffix"};
  auto shoot = [&](shell::CMainFrame* frame, const std::string& language) {
    for (int i = 0; i < static_cast<int>(std::size(kPages)); ++i) {
      Select(kPages[i]);
      SaveScreen(frame, "page-" + language + "-" + std::to_string(i));
    }
    // Without a window manager (Xvfb) a frame does not maximise: it takes the whole screen.
    frame->SetSize(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
    guitest::PumpPending();
    for (int i = 0; i < static_cast<int>(std::size(kPages)); ++i) {
      Select(kPages[i]);
      SaveScreen(frame, "page-" + language + "-max-" + std::to_string(i));
    }
    frame->SetSize(800, 600);
    guitest::PumpPending();
  };
  shoot(g_shared->frame, "en");

  // The captions are set when a page is made: Chinese needs a frame made in Chinese.
  g_shared->frame->OnDisconnect();
  g_shared->frame->Destroy();
  g_shared->frame = nullptr;
  guitest::PumpPending();
  shell::StartLanguage(shell::kChinese, {wxString::FromUTF8(guitest::BinDir())});
  g_shared->frame = NewFrame();
  ASSERT_TRUE(Connect(g_shared->frame));
  shoot(g_shared->frame, "zh");
  g_shared->frame->OnDisconnect();
  g_shared->frame->Destroy();
  guitest::PumpPending();
  shell::StartLanguage(shell::kEnglish, {wxString::FromUTF8(guitest::BinDir())});
  g_shared->frame = NewFrame();
}

}  // namespace
