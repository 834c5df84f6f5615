/*
 * Builds the page tables of the symbology forms, one function per form, each a chain of
 * PageBuilder calls whose order is the order the controls appear. Most controls bind to a
 * catalogue parameter by name through Bound, and the length rows take their upper limit from the
 * same catalogue entry. Controls with no parameter behind them get an empty SlotBinding and are
 * mostly disabled right after they are added. The constructors at the end pair each table with its
 * form title and hand both to CLeafForm. wxTRANSLATE only marks strings for extraction, so the
 * tables hold the English text itself.
 */
#include "forms/pages/symbology_pages.h"

#include <iterator>

#include <wx/translation.h>

#include "forms/pages/page_builder.h"
#include "params/catalogue.h"

namespace forms {
namespace {

using pages::Bound;
using pages::PageBuilder;

// The help texts of the length edits, by the default the device starts with.
constexpr const char* kMinLenTip1 =
    wxTRANSLATE("Setting the minimal length of the code to decoding.The default value is 1.");
// The tips differ only in the default they quote, so each length row picks the pair matching its
// symbology, such as 4 and 80 for Normal ITF.
constexpr const char* kMinLenTip2 =
    wxTRANSLATE("Setting the minimal length of the code to decoding.The default value is 2.");
constexpr const char* kMinLenTip4 =
    wxTRANSLATE("Setting the minimal length of the code to decoding.The default value is 4.");
constexpr const char* kMaxLenTip48 =
    wxTRANSLATE("Setting the maximal length of the code to decoding.The default value is 48.");
constexpr const char* kMaxLenTip60 =
    wxTRANSLATE("Setting the maximal length of the code to decoding.The default value is 60.");
constexpr const char* kMaxLenTip80 =
    wxTRANSLATE("Setting the maximal length of the code to decoding.The default value is 80.");

// Captions shared by many groups, so each text is written and marked for translation once.
constexpr const char* kEnable = wxTRANSLATE("Enable");
constexpr const char* kTransmitCheckDigit = wxTRANSLATE("Transmit Check Digit");
constexpr const char* kTransmitCheckChar = wxTRANSLATE("Transmit Check Character");
constexpr const char* kMinLen = wxTRANSLATE("Min Len:");
constexpr const char* kMaxLen = wxTRANSLATE("Max Len:");
constexpr const char* kMod10Check = wxTRANSLATE("MOD 10 Check");

// Min and max length rows of one symbology, limited as the catalogue limits the parameters.
void Lengths(PageBuilder& page, int minId, const char* minParam, int maxId, const char* maxParam,
             const char* minTip = nullptr, const char* maxTip = nullptr) {
  // A const char* name converts to string_view and selects the catalogue overload of Decimal, so a
  // misspelt name gives an unbound edit with maximum 0 rather than a compile error.
  page.Decimal(0, kMinLen, minId, minParam, minTip);
  page.Decimal(0, kMaxLen, maxId, maxParam, maxTip);
}

// The length rows of a 1D symbology the device keeps no setting for.
void UnboundLengths1D(PageBuilder& page, int minId, int maxId) {
  // An empty SlotBinding selects the other overload, so the limit must be passed in:
  // params::kMaxLength1D for both rows.
  page.Decimal(0, kMinLen, minId, SlotBinding{}, params::kMaxLength1D);
  page.Decimal(0, kMaxLen, maxId, SlotBinding{}, params::kMaxLength1D);
}

PageTable Code128Table() {
  PageBuilder page;
  // Code 128 lies in column 0. Its FNC4 and FNC2 boxes have no binding, and the Disable() right
  // after each one marks just that check box.
  page.Box(0, wxTRANSLATE("Code 128"), 0)
      .Check(1119, kEnable, Bound("code128.enable"),
             wxTRANSLATE("The \"Code 128\" can be recognised if setting it enable."))
      .Check(1120, wxTRANSLATE("FNC4 Support"), {})
      .Disable()
      .Check(1121, wxTRANSLATE("FNC2 Support"), {})
      .Disable();
  // These texts are written out here rather than taken from kMinLenTip1 and kMaxLenTip48, so a
  // change to those constants does not reach this group.
  Lengths(
      page, 1124, "code128.min_len", 1125, "code128.max_len",
      wxTRANSLATE("Setting the minimal length of the code to decoding.The default value is 1."),
      wxTRANSLATE("Setting the maximal length of the code to decodeing. The default value is 48."));
  page.Box(0, wxTRANSLATE("ISBT 128"), 0)
      .Check(1016, kEnable, Bound("isbt128.enable"))
      .Check(1133, wxTRANSLATE("FNC4 Support"), Bound("isbt128.fnc4"))
      .Check(1134, wxTRANSLATE("FNC1 to GS(29)"), Bound("isbt128.fnc1_to_gs"));
  Lengths(page, 1019, "isbt128.min_len", 1020, "isbt128.max_len");
  // This must come after Lengths, because DisableBox covers only what was added since Box: here
  // three checks plus two label and edit pairs, seven controls in all.
  page.DisableBox();
  // UCC/EAN 128 opens column 1, and only its enable check stays usable.
  page.Box(0, wxTRANSLATE("UCC/EAN 128"), 1)
      .Check(1126, kEnable, Bound("ucc_ean128.enable"),
             wxTRANSLATE("The \"UCC/EAN 128\" can be recognised if setting it enable."))
      .Check(1127, wxTRANSLATE("FNC4 Support"), Bound("ucc_ean128.fnc4"))
      .Disable()
      .Check(1128, wxTRANSLATE("FNC1 to GS(29)"), Bound("ucc_ean128.fnc1_to_gs"))
      .Disable();
  // The UCC/EAN 128 lengths have no setting of their own: labels and edits stay disabled.
  UnboundLengths1D(page, 1131, 1132);
  // UnboundLengths1D adds a label and an edit per row, so a count of 4 reaches back over exactly
  // both rows and leaves the checks above alone.
  page.Disable(4);
  page.Box(0, wxTRANSLATE("AIM 128"), 1)
      .Check(1137, kEnable, Bound("aim128.enable"))
      .Check(1138, wxTRANSLATE("FNC4 Support"), Bound("aim128.fnc4"))
      .Check(1139, wxTRANSLATE("FNC1 to GS(29)"), Bound("aim128.fnc1_to_gs"));
  Lengths(page, 1014, "aim128.min_len", 1142, "aim128.max_len");
  // AIM 128 is disabled as a whole, like ISBT 128: three bound checks and two bound length rows.
  page.DisableBox();
  return page.Take();
}

// The fixed lengths Normal ITF may be limited to: 2, 4, ... 64.
std::vector<const char*> FixedLengthItems() {
  // Entry i is the text of length 2*(i+1), giving 32 entries from "2" at index 0 to "64" at index
  // 31.
  static const char* const kItems[] = {"2",  "4",  "6",  "8",  "10", "12", "14", "16",
                                       "18", "20", "22", "24", "26", "28", "30", "32",
                                       "34", "36", "38", "40", "42", "44", "46", "48",
                                       "50", "52", "54", "56", "58", "60", "62", "64"};
  // The array is static, so the pointers copied into each returned vector point at string literals
  // that live for the whole program.
  return {std::begin(kItems), std::end(kItems)};
}

PageTable TwoOfFiveTable() {
  PageBuilder page;
  // Normal ITF is the only group with a fixed-length list. Its check and list come after the
  // length rows, so they appear below them.
  page.Box(0, wxTRANSLATE("Normal ITF"), 0)
      .Check(1150, kEnable, Bound("itf.enable"),
             wxTRANSLATE("The \"Interleaved 2 of 5\" can be recognised if setting it enable."))
      .Check(2077, kMod10Check, Bound("itf.check"))
      .Check(2078, kTransmitCheckDigit, Bound("itf.transmit_check"));
  Lengths(page, 1020, "itf.min_len", 1021, "itf.max_len", kMinLenTip4, kMaxLenTip80);
  // Add puts the list box on a row of its own that spans both box columns, bound to a single
  // catalogue parameter.
  page.Check(1151, wxTRANSLATE("Enable Fixed Length"), Bound("itf.fixed_length"),
             wxTRANSLATE("Setting if only decode the fixed length code.If sure, selecting the "
                         "length below."))
      .Add({.id = 1053,
            .kind = ControlKind::kListBox,
            .tooltip = wxTRANSLATE("The fixed length for selecting.You can select more than one."),
            .bind = Bound("itf.fixed_lengths"),
            .items = FixedLengthItems()});
  // ITF-14 and ITF-6 show no length rows, only their enable and transmit-check boxes.
  page.Box(0, wxTRANSLATE("ITF-14"), 0)
      .Check(1161, kEnable, Bound("itf14.enable"),
             wxTRANSLATE("The \"ITF-14\" can be recognised if setting this item enable."))
      .Check(
          2079, kTransmitCheckDigit, Bound("itf14.transmit_check"),
          wxTRANSLATE("Setting whether transmit the check character with enable the \"ITF-14\""));
  page.Box(0, wxTRANSLATE("ITF-6"), 0)
      .Check(1005, kEnable, Bound("itf6.enable"),
             wxTRANSLATE("The \"ITF-6\" can be recognised if setting this item enable. And not if "
                         "setting disable."))
      .Check(2081, kTransmitCheckDigit, Bound("itf6.transmit_check"),
             wxTRANSLATE("Setting whether transmit the check character with enable the \"ITF-6\""));
  // IATA 25 and Industrial 25 stack in column 1, with every check bound and each length row
  // limited from the catalogue.
  page.Box(0, wxTRANSLATE("IATA 25 / Standard 25"), 1)
      .Check(1165, kEnable, Bound("iata25.enable"))
      .Check(2087, kMod10Check, Bound("iata25.check"))
      .Check(2088, kTransmitCheckDigit, Bound("iata25.transmit_check"));
  Lengths(page, 1015, "iata25.min_len", 1016, "iata25.max_len");
  page.Box(0, wxTRANSLATE("Industrial 25"), 1)
      .Check(1168, kEnable, Bound("industrial25.enable"))
      .Check(2089, kMod10Check, Bound("industrial25.check"))
      .Check(2090, kTransmitCheckDigit, Bound("industrial25.transmit_check"));
  Lengths(page, 1018, "industrial25.min_len", 1019, "industrial25.max_len");
  page.Box(0, wxTRANSLATE("Matrix 25"), 2)
      .Check(1158, kEnable, Bound("matrix25.enable"))
      .Check(2083, kMod10Check, Bound("matrix25.check"))
      .Check(2084, kTransmitCheckDigit, Bound("matrix25.transmit_check"));
  Lengths(page, 1008, "matrix25.min_len", 1009, "matrix25.max_len");
  // Matrix 25 and COOP 25 in column 2 are built fully bound and then disabled as a whole, seven
  // controls each.
  page.DisableBox();
  page.Box(0, wxTRANSLATE("COOP 25"), 2)
      .Check(1162, kEnable, Bound("coop25.enable"))
      .Check(2085, kMod10Check, Bound("coop25.check"))
      .Check(2086, kTransmitCheckDigit, Bound("coop25.transmit_check"));
  Lengths(page, 1010, "coop25.min_len", 1013, "coop25.max_len");
  page.DisableBox();
  return page.Take();
}

PageTable EanUpcTable() {
  // Tip and caption texts shared by the EAN and UPC groups, local to this page.
  constexpr const char* kCheckTip = wxTRANSLATE("Setting to transmit or not the check character.");
  constexpr const char* kAddenda2Tip =
      wxTRANSLATE("Setting if recognised the 2 bytes of the addenda code.");
  constexpr const char* kAddenda5Tip =
      wxTRANSLATE("Setting if recognised the 5 bytes of the addenda code.");
  constexpr const char* kAddenda2 = wxTRANSLATE("2 Digits Addenda");
  constexpr const char* kAddenda5 = wxTRANSLATE("5 Digits Addenda");
  constexpr const char* kSystemChar = wxTRANSLATE("Transmit System char '0'");
  constexpr const char* kSystemCharTip =
      wxTRANSLATE("Setting if transmitting the system char \"0\".");
  PageBuilder page;
  // EAN-13, EAN-8 and ISBN fill column 0; the two UPC groups and ISSN fill column 1.
  page.Box(0, wxTRANSLATE("EAN-13"), 0)
      .Check(1057, kEnable, Bound("ean13.enable"),
             wxTRANSLATE("The \"EAN-13\" can be recognised if setting it enable."))
      .Check(2068, kTransmitCheckDigit, Bound("ean13.transmit_check"), kCheckTip)
      .Check(2069, kAddenda2, Bound("ean13.addenda_2"), kAddenda2Tip)
      .Check(2070, kAddenda5, Bound("ean13.addenda_5"), kAddenda5Tip);
  page.Box(0, wxTRANSLATE("EAN-8"), 0)
      .Check(1060, kEnable, Bound("ean8.enable"),
             wxTRANSLATE("The \"EAN-8\" can be recognised if setting it enable."))
      .Check(2071, kTransmitCheckDigit, Bound("ean8.transmit_check"), kCheckTip)
      .Check(2072, kAddenda2, Bound("ean8.addenda_2"), kAddenda2Tip)
      .Check(2073, kAddenda5, Bound("ean8.addenda_5"), kAddenda5Tip)
      .Check(1063, wxTRANSLATE("Expand to EAN-13"), Bound("ean8.expand_to_ean13"),
             wxTRANSLATE("Setting if expanding to the \"EAN-13\"."));
  // Both ISBN radios write one slot: 0 for the 13 digit form and 1 for the 10 digit form. The call
  // with first set to true starts the group.
  page.Box(0, wxTRANSLATE("ISBN"), 0)
      .Check(1067, kEnable, Bound("isbn.enable"))
      .Radio(1068, wxTRANSLATE("13 digit ISBN"), Bound("isbn.digits", 0), true)
      .Radio(1069, wxTRANSLATE("10 digit ISBN"), Bound("isbn.digits", 1), false);
  page.Box(0, wxTRANSLATE("UPC-A"), 1)
      .Check(1064, kEnable, Bound("upca.enable"),
             wxTRANSLATE("The \"EAN-A\" can be recognised if setting it enable."))
      .Check(2074, kTransmitCheckDigit, Bound("upca.transmit_check"), kCheckTip)
      .Check(2075, kAddenda2, Bound("upca.addenda_2"), kAddenda2Tip)
      .Check(2076, kAddenda5, Bound("upca.addenda_5"), kAddenda5Tip)
      .Check(2077, kSystemChar, Bound("upca.transmit_system_char"), kSystemCharTip);
  page.Box(0, wxTRANSLATE("UPC-E"), 1)
      .Check(1065, kEnable, Bound("upce.enable"),
             wxTRANSLATE("The \"EAN-E\" can be recognised if setting it enable."))
      .Check(2078, kTransmitCheckDigit, Bound("upce.transmit_check"), kCheckTip)
      .Check(2079, kAddenda2, Bound("upce.addenda_2"), kAddenda2Tip)
      .Check(2080, kAddenda5, Bound("upce.addenda_5"), kAddenda5Tip)
      .Check(2081, kSystemChar, Bound("upce.transmit_system_char"), kSystemCharTip)
      .Check(2067, wxTRANSLATE("Expand to UPC-A"), Bound("upce.expand_to_upca"),
             wxTRANSLATE("Setting if expanding to the \"EAN-A\"."));
  // Disable() with its default count marks only the enable check, the sole control of the ISSN
  // group; the group box stays enabled.
  page.Box(0, wxTRANSLATE("ISSN"), 1).Check(1066, kEnable, Bound("issn.enable")).Disable();
  return page.Take();
}

// The start/stop caption is shared by Code 39 and Codabar.
PageTable Code39FamilyTable() {
  constexpr const char* kStartStop = wxTRANSLATE("Transmit Start/Stop Characters");
  PageBuilder page;
  page.Box(0, wxTRANSLATE("Code 39"), 0)
      .Check(1098, kEnable, Bound("code39.enable"),
             wxTRANSLATE("The \"Code 39\" can be recognised if setting it enable."))
      .Check(2069, wxTRANSLATE("MOD43 Check"), Bound("code39.check"))
      .Check(2070, kTransmitCheckChar, Bound("code39.transmit_check"))
      .Check(2071, wxTRANSLATE("Full ASCII Mode"), Bound("code39.full_ascii"),
             wxTRANSLATE("Setting whether recognised all of the ascii character."))
      .Check(2072, kStartStop, Bound("code39.transmit_start_stop"));
  // Code 39 and Code 93 quote defaults of 1 and 48 in their length tips.
  Lengths(page, 1101, "code39.min_len", 1102, "code39.max_len", kMinLenTip1, kMaxLenTip48);
  page.Box(0, wxTRANSLATE("Code 93"), 0)
      .Check(1103, kEnable, Bound("code93.enable"),
             wxTRANSLATE("The \"Code 93\" can be recognised if setting it enable."))
      .Check(2076, wxTRANSLATE("MOD47 Check"), Bound("code93.check"))
      .Check(2077, kTransmitCheckChar, Bound("code93.transmit_check"));
  Lengths(page, 1004, "code93.min_len", 1006, "code93.max_len", kMinLenTip1, kMaxLenTip48);
  // Codabar puts its radio pair between check boxes. The second radio is given id 0, so the
  // builder assigns it a private id, and its binding value 1 tells it apart from the first.
  page.Box(0, wxTRANSLATE("Codabar"), 1)
      .Check(1106, kEnable, Bound("codabar.enable"),
             wxTRANSLATE("The \"Codabar\" can be recognised if setting it enable."))
      .Check(2073, wxTRANSLATE("AIM Check"), Bound("codabar.check"))
      .Check(2074, kTransmitCheckChar, Bound("codabar.transmit_check"))
      .Check(2075, kStartStop, Bound("codabar.transmit_start_stop"))
      .Radio(1107, wxTRANSLATE("ABCD / ABCD (Start/Stop)"), Bound("codabar.start_stop_form", 0),
             true)
      .Radio(0, wxTRANSLATE("ABCD / TN*E (Start/Stop)"), Bound("codabar.start_stop_form", 1), false)
      .Check(1002, wxTRANSLATE("Transmit Using Lower Characters"), Bound("codabar.lower_case"));
  // Codabar's length tips quote defaults of 2 and 60.
  Lengths(page, 1113, "codabar.min_len", 1114, "codabar.max_len", kMinLenTip2, kMaxLenTip60);
  // CodeZ has no length tips: Lengths defaults both to nullptr.
  page.Box(0, wxTRANSLATE("CodeZ"), 1)
      .Check(1109, kEnable, Bound("codez.enable"))
      .Check(2078, wxTRANSLATE("Send Error Info"), Bound("codez.send_error_info"));
  Lengths(page, 1005, "codez.min_len", 1007, "codez.max_len");
  return page.Take();
}

PageTable RssCode11Table() {
  PageBuilder page;
  // RSS has no length rows, only two bound checks.
  page.Box(0, wxTRANSLATE("RSS"), 0)
      .Check(1108, kEnable, Bound("rss.enable"))
      .Check(1002, wxTRANSLATE("GS1 AI(01) Transmit"), Bound("rss.transmit_ai01"));
  page.Box(0, wxTRANSLATE("Plessey"), 0)
      .Check(1081, kEnable, Bound("plessey.enable"))
      .Check(1084, kTransmitCheckDigit, Bound("plessey.transmit_check"))
      .Check(1003, wxTRANSLATE("Check Digit"), Bound("plessey.check"));
  Lengths(page, 1087, "plessey.min_len", 1088, "plessey.max_len");
  page.Box(0, wxTRANSLATE("MSI/Plessey"), 0)
      .Check(1090, kEnable, Bound("msi.enable"))
      .Check(1094, kTransmitCheckDigit, Bound("msi.transmit_check"));
  // The first button keeps the template's id; the others have ids of their own here.
  const char* const kMsiModes[] = {wxTRANSLATE("No Check"), wxTRANSLATE("1 Check Digit (MOD 10)"),
                                   wxTRANSLATE("2 Check Digit (MOD 10 / MOD 10)"),
                                   wxTRANSLATE("2 Check Digit (MOD 10 / MOD 11)")};
  // mode is both the caption index and the slot value. For example, mode 2 binds value 2 to the
  // MOD 10 / MOD 10 button, gives it a private id and leaves first false; only mode 0 starts the
  // group.
  for (uint32_t mode = 0; mode < std::size(kMsiModes); ++mode)
    page.Radio(mode == 0 ? 2020 : 0, kMsiModes[mode], Bound("msi.check_mode", mode), mode == 0);
  // The length rows follow the radios, so they sit below the check modes in the same group.
  Lengths(page, 1097, "msi.min_len", 1011, "msi.max_len");
  page.Box(0, wxTRANSLATE("Code 11"), 1)
      .Check(1071, kEnable, Bound("code11.enable"))
      .Check(1075, kTransmitCheckDigit, Bound("code11.transmit_check"));
  const char* const kCode11Modes[] = {
      wxTRANSLATE("No Check"),
      wxTRANSLATE("1 Check Digit (MOD 11)"),
      wxTRANSLATE("2 Check Digit (MOD 11 / MOD 9)"),
      wxTRANSLATE("2 Check Digit (MOD 11 / MOD 11)"),
      wxTRANSLATE("Single Check (MOD11,Len<=10), Double Check (MOD11/MOD11,Len>10)"),
      wxTRANSLATE("Single Check (MOD11,Len<=10), Double Check (MOD11/MOD9,Len>1)")};
  // The same pattern with six modes: value 0 keeps the template id, and values 1 to 5 take private
  // ids.
  for (uint32_t mode = 0; mode < std::size(kCode11Modes); ++mode)
    page.Radio(mode == 0 ? 2019 : 0, kCode11Modes[mode], Bound("code11.check_mode", mode),
               mode == 0);
  Lengths(page, 1078, "code11.min_len", 1079, "code11.max_len");
  return page.Take();
}

// Min and max length rows of a 2D symbology, with the help texts of both.
void Lengths2D(PageBuilder& page, int minId, const char* minParam, int maxId, const char* maxParam,
               const char* maxTip) {
  // Every 2D group quotes a minimum default of 1, and only the maximum text differs.
  Lengths(page, minId, minParam, maxId, maxParam, kMinLenTip1, maxTip);
}

// The "Read Num:" row every 2D group shows; the device has no setting behind it.
void ReadNum(PageBuilder& page, int labelId, int listId) {
  // Choice adds exactly a label and a list, so Disable(2) marks those two. With no items and no
  // binding, the list only fills the row.
  page.Choice(labelId, wxTRANSLATE("Read Num:"), listId, {}, {}).Disable(2);
}

PageTable TwoDTable() {
  // Captions shared by the QR, PDF417 and Data Matrix radio groups.
  constexpr const char* kSingle = wxTRANSLATE("Single Code");
  constexpr const char* kDouble = wxTRANSLATE("Double Code");
  constexpr const char* kBoth = wxTRANSLATE("Single and Double");
  constexpr const char* kForward = wxTRANSLATE("Forward");
  constexpr const char* kBackward = wxTRANSLATE("Backward");
  constexpr const char* kBothWays = wxTRANSLATE("Forward and Backward");
  constexpr const char* kMirror = wxTRANSLATE("Mirror Flip");
  PageBuilder page;
  // User's Code, Code Macro, CS Code and Aztec stack in column 0, QR and PDF417 in column 1, and
  // Data Matrix and Maxicode in column 2.
  page.Box(0, wxTRANSLATE("User's Code"), 0)
      .Check(2199, kEnable, Bound("user_code.enable"),
             wxTRANSLATE("The \"User's Code\" can be recognised if setting it enable."));
  // Code Macro has only radios, with values 0 to 2 in one slot; the first radio starts the group.
  page.Box(0, wxTRANSLATE("Code Macro"), 0)
      .Radio(2089, wxTRANSLATE("Send Directly"), Bound("code_macro.mode", 0), true,
             wxTRANSLATE("Send the data if scanning the code."))
      .Radio(2090, wxTRANSLATE("Sequence Send"), Bound("code_macro.mode", 1), false,
             wxTRANSLATE("The device will send the data when all of the module number which "
                         "smaller than the scanning are decoding. And the module number must be "
                         "serial."))
      .Radio(2091, wxTRANSLATE("Sequence Link"), Bound("code_macro.mode", 2), false,
             wxTRANSLATE("Send the data after scanning all the module of the code."));
  page.Box(0, wxTRANSLATE("CS Code"), 0)
      .Check(2140, kEnable, Bound("cs_code.enable"),
             wxTRANSLATE("The \"CS Code\" can be recognised if setting it enable."));
  Lengths2D(page, 1027, "cs_code.min_len", 1028, "cs_code.max_len",
            wxTRANSLATE("Setting the maximal length of the code to decoding.The default value is "
                        "7827."));
  // ReadNum follows the length rows in each group that has them, so the disabled row is always
  // last in its box.
  ReadNum(page, 1175, 1176);
  page.Box(0, wxTRANSLATE("Aztec Code"), 0)
      .Check(2049, kEnable, Bound("aztec.enable"),
             wxTRANSLATE("The \"Aztec Code\" can be recognised if setting it enable."));
  Lengths2D(page, 1021, "aztec.min_len", 1022, "aztec.max_len",
            wxTRANSLATE("Setting the maximal length of the code to decoding.The default value is "
                        "3832."));
  ReadNum(page, 1187, 1188);
  page.Box(0, wxTRANSLATE("QR Code"), 1)
      .Check(2033, kEnable, Bound("qr.enable"),
             wxTRANSLATE("The \"QR Code\" can be recognised if setting it enable."))
      .Radio(1034, kSingle, Bound("qr.mode", 0), true)
      .Radio(1035, kDouble, Bound("qr.mode", 1), false)
      .Radio(2029, kBoth, Bound("qr.mode", 2), false);
  Lengths2D(page, 1009, "qr.min_len", 1010, "qr.max_len",
            wxTRANSLATE("Setting the maximal length of the code to decoding.The default value is "
                        "7089."));
  ReadNum(page, 1191, 1195);
  // PDF417 holds two radio groups in one box. The Forward button passes first as true and starts a
  // second group, so mode and direction are chosen independently, each with values 0 to 2.
  page.Box(0, wxTRANSLATE("PDF417"), 1)
      .Check(2034, kEnable, Bound("pdf417.enable"),
             wxTRANSLATE("The \"PDF417\" can be recognised if setting it enable."))
      .Radio(1201, kSingle, Bound("pdf417.mode", 0), true)
      .Radio(1202, kDouble, Bound("pdf417.mode", 1), false)
      .Radio(2028, kBoth, Bound("pdf417.mode", 2), false)
      .Radio(1177, kForward, Bound("pdf417.direction", 0), true)
      .Radio(1178, kBackward, Bound("pdf417.direction", 1), false)
      .Radio(2025, kBothWays, Bound("pdf417.direction", 2), false)
      .Check(1051, kMirror, Bound("pdf417.mirror"));
  Lengths2D(page, 1183, "pdf417.min_len", 1005, "pdf417.max_len",
            wxTRANSLATE("Setting the maximal length of the code to decoding.The default value is "
                        "2710."));
  ReadNum(page, 1182, 1184);
  // Data Matrix repeats that two-group layout and adds four bound checks after the direction
  // radios.
  page.Box(0, wxTRANSLATE("Data Matrix"), 2)
      .Check(2032, kEnable, Bound("datamatrix.enable"),
             wxTRANSLATE("The \"Data Matrix\" can be recognised if setting it enable."))
      .Radio(1036, kSingle, Bound("datamatrix.mode", 0), true)
      .Radio(1037, kDouble, Bound("datamatrix.mode", 1), false)
      .Radio(2030, kBoth, Bound("datamatrix.mode", 2), false)
      .Radio(1012, kForward, Bound("datamatrix.direction", 0), true)
      .Radio(1013, kBackward, Bound("datamatrix.direction", 1), false)
      .Radio(2023, kBothWays, Bound("datamatrix.direction", 2), false)
      .Check(1014, wxTRANSLATE("ECS129"), Bound("datamatrix.ecs129"))
      .Check(1017, wxTRANSLATE("Add Info Code"), Bound("datamatrix.add_info_code"))
      .Check(1055, kMirror, Bound("datamatrix.mirror"))
      .Check(1056, wxTRANSLATE("Rectangular Symbols"), Bound("datamatrix.rectangular"),
             wxTRANSLATE("Setting if recognised the rectangle code."));
  Lengths2D(page, 1015, "datamatrix.min_len", 1016, "datamatrix.max_len",
            wxTRANSLATE("Setting the maximal length of the code to decoding.The default value is "
                        "3116."));
  ReadNum(page, 1194, 1196);
  page.Box(0, wxTRANSLATE("Maxicode"), 2)
      .Check(2141, kEnable, Bound("maxicode.enable"),
             wxTRANSLATE("The \"Maxicode\" can be recognised if setting it enable."));
  Lengths2D(page, 1032, "maxicode.min_len", 1033, "maxicode.max_len",
            wxTRANSLATE("Setting the maximal length of the code to decoding.The default value is "
                        "150."));
  ReadNum(page, 1199, 1200);
  return page.Take();
}

PageTable OcrTable() {
  PageBuilder page;
  // The group box is given an explicit id, so it keeps that id rather than drawing one from the
  // private range.
  page.Box(2194, wxTRANSLATE("OCR-B Number Fixed Format"), 0)
      .Check(2027, wxTRANSLATE("Enable OCR-B"), Bound("ocr.enable"),
             wxTRANSLATE("The fixed length of the \"OCR-B\" can be recognised if setting it "
                         "enable."));
  return page.Take();
}

PageTable CompositeTable() {
  PageBuilder page;
  // Like the OCR page, this box carries its own id. Both checks below it are bound.
  page.Box(1243, wxTRANSLATE("EAN-UCC Composite"), 0)
      .Check(1244, kEnable, Bound("composite.enable"))
      .Check(1255, wxTRANSLATE("EAN-UPC Version Enable"), Bound("composite.ean_upc_version"));
  return page.Take();
}

}  // namespace

// Each constructor builds its table afresh when the form is created and passes it, with the title,
// to CLeafForm. Titles are marked for translation like the captions.
CC128Family::CC128Family() : CLeafForm(wxTRANSLATE("128 Family"), Code128Table()) {}
CC25Family::CC25Family() : CLeafForm(wxTRANSLATE("25 Family"), TwoOfFiveTable()) {}
CEANUPC::CEANUPC() : CLeafForm(wxTRANSLATE("EAN/UPC/Bookland"), EanUpcTable()) {}
CC39CDBC93::CC39CDBC93()
    : CLeafForm(wxTRANSLATE("Code39/Code93/Codabar/CodeZ"), Code39FamilyTable()) {}
CC11MsiPlessey::CC11MsiPlessey()
    : CLeafForm(wxTRANSLATE("RSS/Code11/MSI/Plessey"), RssCode11Table()) {}
CParam2DForm::CParam2DForm() : CLeafForm(wxTRANSLATE("2D Code"), TwoDTable()) {}
CParamOCRForm::CParamOCRForm() : CLeafForm(wxTRANSLATE("OCR"), OcrTable()) {}
ParamComPoundForm::ParamComPoundForm()
    : CLeafForm(wxTRANSLATE("Composite Code"), CompositeTable()) {}

}  // namespace forms
