/*
 * Builds the Connect method and Working Mode pages. The Connect method page has one radio per
 * interface type and three setting groups (serial, keyboard and Bluetooth) stacked in the same
 * place. The stored type or a radio click chooses which of the groups, if any, is shown. Most
 * controls are bound to catalogue rows through the table. The serial lists, the stroke delay and
 * the Bluetooth texts are unbound, and LoadControls and StoreControls convert between their
 * entries and the block values by hand. Texts are written back only when the user changed what was
 * shown, and serial settings only when the stored type is a serial one.
 */
#include "forms/pages/interface_pages.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <string>

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "forms/config_session.h"
#include "forms/pages/page_builder.h"
#include "forms/value_edit.h"
#include "link/baud_rates.h"
#include "params/catalogue.h"
#include "params/parameter_store.h"

namespace forms {
namespace {

using pages::Bound;
using pages::PageBuilder;
using V = CInterfaceView;

// The rows of block 188 that this page handles by code of its own.
struct InterfaceRows {
  // Each row is looked up by name once, when the struct is first built.
  const params::ParamDef& type = params::Row("interface.type");
  const params::ParamDef& baud = params::Row("interface.baud");
  const params::ParamDef& dataBits = params::Row("interface.data_bits");
  const params::ParamDef& parity = params::Row("interface.parity");
  const params::ParamDef& stopBits = params::Row("interface.stop_bits");
  const params::ParamDef& strokeDelay = params::Row("keyboard.stroke_delay_ms");
  const params::ParamDef& name = params::Row("bluetooth.name");
  const params::ParamDef& password = params::Row("bluetooth.password");
};
// A function-local static, so the lookups happen on first use and are then reused.
const InterfaceRows& Rows() {
  static const InterfaceRows rows;
  return rows;
}

// What the editors show of the Bluetooth texts.
constexpr int kNameShown = 16, kPasswordShown = 6;

// The entry a rate missing from the offered rates shows ("14400").
constexpr int kBaudFallbackEntry = 4;
// The stroke delay is offered in steps of 20 ms up to its row's maximum.
constexpr uint32_t kStrokeStepMs = 20;

// Interface radios, in the order of the interface type values 0..5.
constexpr std::array<int, 6> kInterfaceRadios = {V::kRadioRs232,     V::kRadioDataPipe,
                                                 V::kRadioKeyboard,  V::kRadioComEmulation,
                                                 V::kRadioBluetooth, V::kRadioHidPos};

// Turns a braced list into the vector the table builder takes.
std::vector<const char*> Items(std::initializer_list<const char*> items) {
  return items;
}

// A list entry's text, kept for as long as the program runs (the tables hold plain pointers).
const char* Kept(std::string text) {
  // The set keeps each distinct text once, and its nodes do not move on insertion, so the returned
  // pointer stays valid while the set lives; asking twice for "20" returns the same pointer.
  static std::set<std::string> texts;
  return texts.insert(std::move(text)).first->c_str();
}

// Entries showing the numbers first..last (counting down when first > last), `step` apart.
std::vector<const char*> NumberItems(uint32_t first, uint32_t last, uint32_t step = 1) {
  std::vector<const char*> items;
  // For first 8 and last 5 the count is 4 and the entries are 8, 7, 6, 5; for 0 to 100 in steps of
  // 20 they are 0, 20 up to 100. A range that is not a whole number of steps stops at the last
  // step below it, so 0 to 90 gives 0 to 80.
  const uint32_t count = (first > last ? first - last : last - first) / step + 1;
  for (uint32_t k = 0; k < count; ++k)
    items.push_back(Kept(std::to_string(first > last ? first - k * step : first + k * step)));
  return items;
}

// The offered baud rates as the list shows them.
std::vector<const char*> BaudItems() {
  std::vector<const char*> items;
  // The entries follow kBaudRates order, so a list index is also an index into kBaudRates, which
  // LoadControls and StoreControls rely on.
  for (const int baud : devlink::kBaudRates) items.push_back(Kept(std::to_string(baud)));
  return items;
}

// Each box holds a group of controls; boxes other than the first are placed in column 1.
PageTable InterfaceTable() {
  const InterfaceRows& rows = Rows();
  PageBuilder page;
  const char* const kTypes[] = {wxTRANSLATE("RS232"),       wxTRANSLATE("USB DataPipe"),
                                wxTRANSLATE("USB HID-KBW"), wxTRANSLATE("USB Com Port Emulation"),
                                wxTRANSLATE("Blue Tooth"),  wxTRANSLATE("USB HID-POS")};
  const char* const kTypeTips[] = {
      wxTRANSLATE("Changing the connect method to RS232,its default paramters are in right group "
                  "box,you can change them!"),
      wxTRANSLATE("Choosing this item to change the connect method to usb datapipe!"),
      wxTRANSLATE("Choosing this item to change the connect method to usb keyboard, its default "
                  "paramters are in right group box, you can change them!"),
      wxTRANSLATE("Choosing this item to change the connect method to usb com port emulatiom, its "
                  "default paramters are in right group box, you can change them!"),
      wxTRANSLATE("Choosing this item to change the connect method to blue tooth, its default "
                  "paramters are in right group box, you can change them!"),
      wxTRANSLATE("Choosing this item to change the connect method to HID-USB!")};
  // The radios are bound to interface.type with their index in kInterfaceRadios, so the radio
  // order must follow the type values.
  page.Box(V::kBoxConnect, wxTRANSLATE("Connect Method"), 0);
  for (uint32_t type = 0; type < kInterfaceRadios.size(); ++type)
    page.Radio(kInterfaceRadios[type], kTypes[type], Bound("interface.type", type), type == 0,
               kTypeTips[type]);

  // The serial lists are unbound ({}) and converted by hand. The data bits list counts down from
  // the row's maximum, and the stop bits list counts up from its minimum.
  page.Box(V::kBoxSerial, wxTRANSLATE("RS232"), 1)
      .Choice(1229, wxTRANSLATE("Baud Rate:"), V::kListBaud, {}, BaudItems(),
              wxTRANSLATE("The baudrate of the com port, you can change to other value in the "
                          "combo box!"))
      .Choice(1230, wxTRANSLATE("Data Bit:"), V::kListDataBits, {},
              NumberItems(rows.dataBits.max, rows.dataBits.min),
              wxTRANSLATE("The data bit of the com port, you can change to other value in the "
                          "combo box!"))
      .Choice(1231, wxTRANSLATE("Parity:"), V::kListParity, {}, Items({"No", "Odd", "Even"}),
              wxTRANSLATE("The parity of the com port, you can change to other value in the combo "
                          "box!"))
      .Choice(1232, wxTRANSLATE("Stop Bit:"), V::kListStopBits, {},
              NumberItems(rows.stopBits.min, rows.stopBits.max),
              wxTRANSLATE("The stop bit of the com port, you can change to other value in the "
                          "combo box!"));

  // The country list and the checks are bound, while the stroke delay list is unbound and
  // converted in kStrokeStepMs steps.
  page.Box(V::kBoxKeyboard, wxTRANSLATE("HID-KBW"), 1)
      .Choice(
          V::kLabelCountry, wxTRANSLATE("USB Country  \r\nKeyboard Types:"), V::kListCountry,
          Bound("keyboard.country"),
          Items(
              {"U.S",      "Belgium",         "Brazil",    "Canada(French)", "Czechoslovakia",
               "Denmark",  "Finland(Sweden)", "France",    "Germany/Austra", "Greece",
               "Hungary",  "Israel(Hebrew)",  "Italy",     "Latinamerica",   "Netherlands(Dutch)",
               "Norway",   "Poland",          "Portuagal", "Romania",        "Russia",
               "SCS",      "Slovakia",        "Spain",     "Sweden",         "Switzerland(German)",
               "Turkey F", "Turkey Q",        "U.K"}),
          wxTRANSLATE("Setting the kind of the keyboard, the default kind is U.S keyboard!"))
      .Choice(1226, wxTRANSLATE("Stroke Delay (ms):"), V::kListStrokeDelay, {},
              NumberItems(0, rows.strokeDelay.max, kStrokeStepMs),
              wxTRANSLATE("Setting the delay of the character, the default choosing is not to "
                          "delay, you can select other delay value in the combo box!"))
      .Check(1227, wxTRANSLATE("Unknown characters Beep"), Bound("keyboard.unknown_char_beep"),
             wxTRANSLATE("The system will beep if has unknown character when you select item. The "
                         "default is not selecting this item!"))
      .Check(1002, wxTRANSLATE("Caps Lock"), Bound("keyboard.caps_lock"),
             wxTRANSLATE("Setting open or close the caps lock, the default is closed!"))
      .Check(1003, wxTRANSLATE("Numeric Lock"), Bound("keyboard.num_lock"),
             wxTRANSLATE("Setting open or close the numbers lock, the default is closed!"))
      .Check(1052, wxTRANSLATE("Ctrl + ASCII Mode"), Bound("keyboard.ctrl_ascii"),
             wxTRANSLATE("Setting open or close the \"Ctrl+ASCII\" mode, the default is closed!"))
      .Check(1051, wxTRANSLATE("Keypad Emulation"), Bound("keyboard.keypad_emulation"),
             wxTRANSLATE("Setting enable or disable the keypad emulation, the default is disable!"))
      .Radio(2025, wxTRANSLATE("Case Default"), Bound("keyboard.letter_case", 0), true,
             wxTRANSLATE("Setting the change between the upper case and the lower case, select "
                         "this item is not to change!"))
      .Radio(2026, wxTRANSLATE("Upper Case"), Bound("keyboard.letter_case", 1), false,
             wxTRANSLATE("Select this item, change all characters to upper case!"))
      .Radio(2084, wxTRANSLATE("Lower Case"), Bound("keyboard.letter_case", 2), false,
             wxTRANSLATE("Select this item, change all characters to lower case!"));

  // The Bluetooth texts are unbound; their editors take kNameShown and kPasswordShown characters,
  // and they are loaded and stored by hand.
  page.Box(V::kBoxBluetooth, wxTRANSLATE("Blue Tooth"), 1)
      .Text(1221, wxTRANSLATE("Device Name:"), V::kEditName, ControlKind::kText, kNameShown,
            wxTRANSLATE("Setting the name of the device for blue tooth!"))
      .Text(1222, wxTRANSLATE("Password:"), V::kEditPassword, ControlKind::kText, kPasswordShown,
            wxTRANSLATE("Setting the password for blue tooth!"))
      .Check(1004, wxTRANSLATE("Need Access password"), Bound("bluetooth.need_password"),
             wxTRANSLATE("Setting if need password when access the device with blue tooth, the "
                         "default is needing!"))
      .Check(1223, wxTRANSLATE("Reset Device"), Bound("interface.reset_device"),
             wxTRANSLATE("Select this item to reset the blue tooth to leaving factory setting!"));
  return page.Take();
}

// Collects the box's own id and the id of every control placed in it, for grouping.
std::vector<int> IdsOfBox(const PageTable& table, int box) {
  std::vector<int> ids;
  for (const auto& controlSpec : table)
    if (controlSpec.id == box || controlSpec.box == box) ids.push_back(controlSpec.id);
  return ids;
}

wxChoice* ChoiceOf(wxWindow* page, int id) {
  return dynamic_cast<wxChoice*>(page->FindWindow(id));
}

// A missing list or an out-of-range entry is ignored, leaving the previous selection in place.
void Select(wxChoice* list, int entry) {
  if (list && entry >= 0 && entry < static_cast<int>(list->GetCount())) list->SetSelection(entry);
}

// A text as the device is sent it (its length counts).
void LoadText(CValueEdit* edit, const uint32_t* block, const params::ParamDef& row) {
  // The editor is given the raw bytes and decides itself how to show them.
  const std::string text = params::RowTextAsSent(block, row);
  edit->SetBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

}  // namespace

CInterfaceView::CInterfaceView() : CLeafForm(wxTRANSLATE("Connect method"), InterfaceTable()) {}

// Every interface radio gets the same handler, which maps the radio's id back to its type.
void CInterfaceView::OnInitialUpdate() {
  if (initialised_) return;
  CLeafForm::OnInitialUpdate();
  for (int id : kInterfaceRadios)
    Bind(wxEVT_RADIOBUTTON, &CInterfaceView::OnInterfaceRadio, this, id);
}

void CInterfaceView::ArrangeControls() {
  // The caption key keeps the template's line break; the toolkit wants a plain one.
  if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(kLabelCountry))) {
    wxString text = label->GetLabel();
    text.Replace("\r\n", "\n");
    label->SetLabel(text);
  }
  // Each box becomes a control group so that it can be moved and shown as a unit.
  groups_.AddGroup(this, IdsOfBox(Table(), kBoxConnect), kGroupConnect);
  groups_.AddGroup(this, IdsOfBox(Table(), kBoxBluetooth), kGroupBluetooth);
  groups_.AddGroup(this, IdsOfBox(Table(), kBoxKeyboard), kGroupKeyboard);
  groups_.AddGroup(this, IdsOfBox(Table(), kBoxSerial), kGroupSerial);
  constexpr int kMargin = 8, kGap = 18;
  const ControlGroup* connect = groups_.Find(kGroupConnect);
  // Without the connect group nothing is placed and the design size is left unchanged.
  if (!connect) return;
  groups_.MoveGroup(kGroupConnect, kMargin, kMargin);
  // The three setting groups share one place right of the radios; one is shown at a time.
  int width = 0, height = connect->Height();
  for (int group : {kGroupBluetooth, kGroupKeyboard, kGroupSerial}) {
    // All three groups get the same origin, kGap to the right of the connect group.
    groups_.MoveGroup(group, kMargin + connect->Width() + kGap, kMargin);
    if (const ControlGroup* g = groups_.Find(group)) {
      width = std::max(width, g->Width());
      height = std::max(height, g->Height());
    }
    // Hidden here; LoadControls or a radio click shows the group that fits the type.
    groups_.ShowGroup(group, false);
  }
  // With a connect width of 150 and a widest group of 200, the width is 8+150+18+200+8 = 384. The
  // height is the tallest of the four groups plus both margins.
  designWidth_ = kMargin + connect->Width() + kGap + width + kMargin;
  designHeight_ = kMargin + height + kMargin;
}

// Types 0 and 3 share the serial group. Types 1 and 5, and any other value, return 0, which
// matches no group, so all three are hidden.
int CInterfaceView::SettingGroupFor(uint32_t interfaceType) {
  switch (interfaceType) {
    case 0:
    case 3:
      return kGroupSerial;
    case 2:
      return kGroupKeyboard;
    case 4:
      return kGroupBluetooth;
    default:
      return 0;
  }
}

void CInterfaceView::ShowSettingGroup(uint32_t interfaceType) {
  const int shown = SettingGroupFor(interfaceType);
  for (int group : {kGroupBluetooth, kGroupKeyboard, kGroupSerial})
    groups_.ShowGroup(group, group == shown);
}

void CInterfaceView::OnInterfaceRadio(wxCommandEvent& event) {
  event.Skip();
  for (uint32_t type = 0; type < kInterfaceRadios.size(); ++type)
    if (kInterfaceRadios[type] == event.GetId()) {
      // Acts only when the radio is now set, so an event from a radio that is not set leaves the
      // groups alone.
      if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(event.GetId()));
          radio && radio->GetValue())
        ShowSettingGroup(type);
      return;
    }
}

// Same guard as the text form: nullptr when the block is absent or shorter than the catalogue
// needs.
uint32_t* CInterfaceView::Block() const {
  int slots = 0;
  uint32_t* block = GetDevice() ? GetDevice()->Block(kBlock, &slots) : nullptr;
  return block && slots >= params::BlockSlotCount(kBlock) ? block : nullptr;
}

void CInterfaceView::LoadControls() {
  uint32_t* block = Block();
  if (!block) return;
  CLeafForm::LoadControls();
  const InterfaceRows& rows = Rows();
  // A delay between the steps shows as the step below it, one beyond the list as its last.
  Select(ChoiceOf(this, kListStrokeDelay),
         static_cast<int>(std::min(block[rows.strokeDelay.slot], rows.strokeDelay.max) /
                          kStrokeStepMs));
  LoadText(Edit(kEditName), block, rows.name);
  LoadText(Edit(kEditPassword), block, rows.password);
  // Saved as shown, so that StoreText can tell whether the user changed them.
  shownName_ = Edit(kEditName)->GetValue();
  shownPassword_ = Edit(kEditPassword)->GetValue();
  // Entry 0 is the row's minimum; a value below the minimum gives a negative entry, which Select
  // ignores.
  Select(ChoiceOf(this, kListStopBits),
         static_cast<int>(block[rows.stopBits.slot]) - static_cast<int>(rows.stopBits.min));
  // The list reads No, Odd, Even while the block counts 1 as even and 2 as odd.
  const uint32_t parity = block[rows.parity.slot];
  // Swaps 1 and 2 and shows 0 as No; any value above 2 is out of range and leaves the selection as
  // it was.
  Select(ChoiceOf(this, kListParity), parity == 1 ? 2 : parity == 2 ? 1 : static_cast<int>(parity));
  const auto& bauds = devlink::kBaudRates;
  const auto baud = std::find(bauds.begin(), bauds.end(), static_cast<int>(block[rows.baud.slot]));
  // A rate that is not in kBaudRates selects kBaudFallbackEntry.
  Select(ChoiceOf(this, kListBaud),
         baud == bauds.end() ? kBaudFallbackEntry : static_cast<int>(baud - bauds.begin()));
  // The list counts down from the most data bits; a value outside the row shows the first.
  const uint32_t bits = block[rows.dataBits.slot];
  // If the row allows 5 to 8 bits, 8 is entry 0 and 7 is entry 1.
  Select(ChoiceOf(this, kListDataBits), bits >= rows.dataBits.min && bits <= rows.dataBits.max
                                            ? static_cast<int>(rows.dataBits.max - bits)
                                            : 0);
  // The shown group follows the stored type, not the radios.
  ShowSettingGroup(block[rows.type.slot]);
}

// A text the user changed replaces the whole field and its length; one left as shown stays as
// the device reported it, even when the editor shows only its beginning.
void CInterfaceView::StoreText(int editId, const wxString& shown, const params::ParamDef& row,
                               int shownBytes) {
  CValueEdit* edit = Edit(editId);
  if (edit->GetValue() == shown) return;
  // A buffer of shownBytes; GetBytes writes at most that many and returns its count.
  std::string typed(static_cast<size_t>(shownBytes), '\0');
  typed.resize(
      static_cast<size_t>(edit->GetBytes(reinterpret_cast<uint8_t*>(typed.data()), shownBytes)));
  // The device takes a text up to its first NUL.
  typed.resize(std::min(typed.size(), typed.find('\0')));
  // MarkChanged runs only when SetRowText returns true.
  if (params::SetRowText(Block(), row, typed)) MarkChanged();
}

void CInterfaceView::StoreControls() {
  uint32_t* block = Block();
  if (!block) return;
  CLeafForm::StoreControls();
  const InterfaceRows& rows = Rows();
  // The entry times the step is stored, so entry 3 stores 60 ms.
  if (const int entry = ChoiceOf(this, kListStrokeDelay)->GetSelection(); entry != wxNOT_FOUND)
    StoreSlot(block, rows.strokeDelay.slot, static_cast<uint32_t>(entry) * kStrokeStepMs);
  // Each text is compared with what LoadControls showed and cut to what its editor can hold.
  StoreText(kEditName, shownName_, rows.name, kNameShown);
  StoreText(kEditPassword, shownPassword_, rows.password, kPasswordShown);
  // The serial settings only mean something for the interfaces that are a serial line.
  if (const uint32_t type = block[rows.type.slot]; type != 0 && type != 3) return;
  // The type is read from the block after the base store. For type 2 (keyboard), none of the
  // serial lists below are written.
  if (const int entry = ChoiceOf(this, kListStopBits)->GetSelection(); entry != wxNOT_FOUND)
    StoreSlot(block, rows.stopBits.slot, rows.stopBits.min + static_cast<uint32_t>(entry));
  if (const int entry = ChoiceOf(this, kListParity)->GetSelection(); entry != wxNOT_FOUND)
    StoreSlot(block, rows.parity.slot,
              entry == 1   ? 2u
              : entry == 2 ? 1u
                           : static_cast<uint32_t>(entry));
  if (const int entry = ChoiceOf(this, kListBaud)->GetSelection(); entry != wxNOT_FOUND)
    StoreSlot(block, rows.baud.slot,
              static_cast<uint32_t>(devlink::kBaudRates[static_cast<size_t>(entry)]));
  if (const int entry = ChoiceOf(this, kListDataBits)->GetSelection(); entry != wxNOT_FOUND)
    StoreSlot(block, rows.dataBits.slot, rows.dataBits.max - static_cast<uint32_t>(entry));
}

namespace {

// Every control here is bound in the table, so the page needs no load or store code of its own;
// each radio stores its index into its group's row.
PageTable ReadModeTable() {
  constexpr const char* kWink = wxTRANSLATE("Wink");
  constexpr const char* kMs = wxTRANSLATE("ms");
  PageBuilder page;
  page.Box(1204, wxTRANSLATE("Reading Mode"), 0)
      .Radio(1205, wxTRANSLATE("Trigger Pluse"), Bound("readmode.mode", 0), true,
             wxTRANSLATE("Pressing the scan key by manual for scanning code!"))
      .Radio(1207, wxTRANSLATE("Automatic"), Bound("readmode.mode", 1), false,
             wxTRANSLATE("Select this read mode, scanning the code automatic!"))
      .Radio(1206, wxTRANSLATE("Continuous"), Bound("readmode.mode", 2), false,
             wxTRANSLATE("Select this read mode, scanning the code without interruption!"))
      .Radio(1208, wxTRANSLATE("Testing"), Bound("readmode.mode", 3), false,
             wxTRANSLATE("Keep this item using for further!"));
  page.Box(1209, wxTRANSLATE("Illumination Mode"), 0)
      .Radio(1210, kWink, Bound("readmode.illumination", 0), true,
             wxTRANSLATE("Glittering the light when scanning the code!"))
      .Radio(2025, wxTRANSLATE("Keep On"), Bound("readmode.illumination", 1), false,
             wxTRANSLATE("Opening the light on all the time!"))
      .Radio(1211, wxTRANSLATE("Keep Off"), Bound("readmode.illumination", 2), false,
             wxTRANSLATE("Closing the light off all the time!"))
      .Radio(2026, wxTRANSLATE("Read On"), Bound("readmode.illumination", 3), false,
             wxTRANSLATE("Opening the light always on until stop scanning!"));
  page.Box(1214, wxTRANSLATE("Aiming Mode"), 0)
      .Radio(2027, kWink, Bound("readmode.aiming", 0), true,
             wxTRANSLATE("Glittering the aiming of lamp when scanning the code!"))
      .Radio(2029, wxTRANSLATE("Aiming On"), Bound("readmode.aiming", 1), false,
             wxTRANSLATE("Opening the aiming of lamp on all the time."))
      .Radio(2028, wxTRANSLATE("Aiming Off"), Bound("readmode.aiming", 2), false,
             wxTRANSLATE("Closing the aiming of lamp off all the time."))
      .Radio(2030, wxTRANSLATE("Sense Mode"), Bound("readmode.aiming", 3), false,
             wxTRANSLATE("Opening the aiming of lamp on when scanning for detection read mode."));
  // Program Sensitivity (4) is one radio of the group; the value next to it is a separate bound
  // row.
  page.Box(2171, wxTRANSLATE("Sensitivity"), 1)
      .Radio(2095, wxTRANSLATE("Low"), Bound("readmode.sensitivity", 0), true,
             wxTRANSLATE("Setting the sensibility of scanning for low, its value is 14!"))
      .Radio(2097, wxTRANSLATE("Normal"), Bound("readmode.sensitivity", 1), false,
             wxTRANSLATE("Setting the sensibility of scanning for normal, its value is 11!"))
      .Radio(2100, wxTRANSLATE("High"), Bound("readmode.sensitivity", 2), false,
             wxTRANSLATE("Setting the sensibility of scanning for high, its value is 8!"))
      .Radio(2099, wxTRANSLATE("Enhanced"), Bound("readmode.sensitivity", 3), false,
             wxTRANSLATE("Setting the sensibility of scanning for ultra high, its value is 5!"))
      .Radio(2096, wxTRANSLATE("Program Sensitivity"), Bound("readmode.sensitivity", 4), false,
             wxTRANSLATE("Setting the sensibility of scanning for manual, its value can be from 1 "
                         "to 20!"))
      .Decimal(0, nullptr, 2101, "readmode.sensitivity_value",
               wxTRANSLATE("Setting the value of sensibility for scanning.The value more larger, "
                           "the sensibility more lower!"))
      .Unit(2173, wxTRANSLATE("(0<Value<20)"));
  page.Box(2174, wxTRANSLATE("Delay"), 1)
      .Decimal(1212, wxTRANSLATE("One Reading Timeout:"), 2107, "readmode.timeout_ms",
               wxTRANSLATE("Using this delay with the detecting read mode. It will stop scanning "
                           "when do not read the code in this time."))
      .Unit(2176, kMs)
      .Decimal(1213, wxTRANSLATE("Same Barcode Reading Delay:"), 2102,
               "readmode.same_code_delay_ms",
               wxTRANSLATE("Using this delay with the detecting read mode. The delay time between "
                           "two scanning with the same code."))
      .Unit(2175, kMs)
      .Check(2105, wxTRANSLATE("Complete Delay"), Bound("readmode.complete_delay"),
             wxTRANSLATE("Checking if the same code for scanning."));
  page.Box(1215, wxTRANSLATE("Oscillator"), 1)
      .Check(1216, wxTRANSLATE("Enable Oscillatting"), Bound("readmode.oscillating"),
             wxTRANSLATE("Setting the enable or disable the oscillator.The default is disable."))
      .Decimal(0, nullptr, 1001, "readmode.oscillating_ms",
               wxTRANSLATE("Setting the time last with the oscillator.The value can be from 0ms to "
                           "3000ms."))
      .Unit(1219, kMs);
  return page.Take();
}

}  // namespace

// Only the table differs from a plain leaf form.
CReadModeForm::CReadModeForm() : CLeafForm(wxTRANSLATE("Working Mode"), ReadModeTable()) {}

}  // namespace forms
