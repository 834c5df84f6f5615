/*
 * Builds the Products page from a declarative control table and moves its values between the
 * page's controls and two parameter blocks of the device session. LoadControls gets both blocks
 * through Blocks, fills the identity editors, the firmware text and the two check boxes, and
 * records in shown_ what each identity editor ended up holding. StoreControls writes an identity
 * field back only when its text differs from shown_, and the serial number and date only in
 * factory-data mode. The buttons send product commands, save or load configuration files, or hand
 * a backup path to the view. The file handlers call StoreControls before the session operation and
 * LoadControls after it, so the session and the controls agree on both sides of it.
 */
#include "forms/param_overall.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "forms/config_form_view.h"
#include "forms/config_session.h"
#include "forms/message_box.h"
#include "forms/pages/page_builder.h"
#include "forms/value_edit.h"
#include "params/catalogue.h"
#include "params/parameter_store.h"
#include "params/product_commands.h"

namespace forms {
namespace {

using K = ControlKind;
using P = CParamOverall;

// Catalogue row names; Row looks each one up for its block, slot and size, which Blocks,
// LoadControls and StoreControls rely on.
constexpr const char* kPowerOnInfoRow = "device.power_on_info";
constexpr const char* kProgrammingInfoRow = "device.programming_code_info";
constexpr const char* kFirmwareRow = "device.firmware_version";

using params::Row;

// What an identity editor takes: as much as its row holds.
int Limit(const char* name) {
  // The row's max, cast to int, becomes the editor's limit, so an editor never holds more bytes
  // than its row can take.
  return static_cast<int>(Row(name).max);
}

// There are three group boxes, the third placed in column 1. Every other entry names its box by id
// and sits at a row and column inside it; span 2 covers both columns. Only the two check boxes are
// bound to catalogue rows through pages::Bound; the identity editors carry no binding and are
// filled and stored by LoadControls and StoreControls.
PageTable ProductsTable() {
  constexpr int kInfo = P::kBoxProducts;
  constexpr int kCode = P::kBoxProgramming;
  constexpr int kParam = P::kBoxProductParam;
  return {
      {.id = kInfo, .kind = K::kGroupBox, .caption = wxTRANSLATE("Products Infomation")},
      {.id = kCode, .kind = K::kGroupBox, .caption = wxTRANSLATE("Programming Code")},
      {.id = kParam, .kind = K::kGroupBox, .caption = wxTRANSLATE("Product Param"), .column = 1},
      {.id = P::kLabelSerial, .kind = K::kLabel, .caption = wxTRANSLATE("SN:"), .box = kInfo},
      {.id = P::kEditSerial,
       .kind = K::kText,
       .tooltip = wxTRANSLATE("The series number of the device!"),
       .box = kInfo,
       .column = 1,
       .limit = Limit("device.serial_number")},
      {.id = P::kLabelDate,
       .kind = K::kLabel,
       .caption = wxTRANSLATE("Manufacture Date:"),
       .box = kInfo,
       .row = 1},
      {.id = P::kEditDate,
       .kind = K::kText,
       .tooltip = wxTRANSLATE("The manufacture date of the device!"),
       .box = kInfo,
       .row = 1,
       .column = 1,
       .limit = Limit("device.manufacture_date")},
      {.id = P::kLabelFirmware,
       .kind = K::kLabel,
       .caption = wxTRANSLATE("Firmware Version:"),
       .box = kInfo,
       .row = 2},
      {.id = P::kFirmwareText,
       .kind = K::kMultiLine,
       .tooltip =
           wxTRANSLATE("The Firmware Version of the device, Application, MLib, vKit and so on!"),
       .box = kInfo,
       .row = 2,
       .column = 1},
      {.id = P::kButtonClose,
       .kind = K::kButton,
       .caption = wxTRANSLATE("Close"),
       .tooltip = wxTRANSLATE("Press this button to close the programming code!"),
       .box = kCode},
      {.id = P::kButtonOpen,
       .kind = K::kButton,
       .caption = wxTRANSLATE("Open"),
       .tooltip = wxTRANSLATE("Press this button to open the programming code!"),
       .box = kCode,
       .column = 1},
      {.id = P::kCheckProgrammingInfo,
       .kind = K::kCheckBox,
       .caption = wxTRANSLATE("Transmit Programming Code Info"),
       .tooltip = wxTRANSLATE("Select this item to transmit the programming code!"),
       .box = kCode,
       .row = 1,
       .span = 2,
       .bind = pages::Bound(kProgrammingInfoRow)},
      {.id = P::kCheckPowerOnDisplay,
       .kind = K::kCheckBox,
       .caption = wxTRANSLATE("Display Products Infomation\nWhen Power On"),
       .tooltip = wxTRANSLATE("Select this item to display products information when power on!"),
       .box = kParam,
       .span = 2,
       .bind = pages::Bound(kPowerOnInfoRow)},
      {.id = P::kLabelEsn,
       .kind = K::kLabel,
       .caption = wxTRANSLATE("ESN:"),
       .box = kParam,
       .row = 1},
      {.id = P::kEditEsn,
       .kind = K::kText,
       .tooltip = wxTRANSLATE("Setting the Electronic Serial Number of the device!"),
       .box = kParam,
       .row = 1,
       .column = 1,
       .limit = Limit("device.esn")},
      {.id = P::kButtonSaveUserDefault,
       .kind = K::kButton,
       .caption = wxTRANSLATE("Save to User Default"),
       .tooltip = wxTRANSLATE("Press this button to save current config to user's default config!"),
       .box = kParam,
       .row = 2,
       .span = 2},
      {.id = P::kButtonLoadUserDefault,
       .kind = K::kButton,
       .caption = wxTRANSLATE("Load User Default"),
       .tooltip =
           wxTRANSLATE("Press this button to load the user's default config which you saving!"),
       .box = kParam,
       .row = 3,
       .span = 2},
      {.id = P::kButtonLoadFactoryDefault,
       .kind = K::kButton,
       .caption = wxTRANSLATE("Load Factory Default"),
       .tooltip = wxTRANSLATE("Press this button to load the leaving factory's default config!"),
       .box = kParam,
       .row = 4,
       .span = 2},
      {.id = P::kButtonSaveToPc,
       .kind = K::kButton,
       .caption = wxTRANSLATE("Save All Param To PC"),
       .tooltip = wxTRANSLATE("Press this button to save the current config in PC!"),
       .box = kParam,
       .row = 5,
       .span = 2},
      {.id = P::kButtonLoadFromPc,
       .kind = K::kButton,
       .caption = wxTRANSLATE("Load All Param From PC"),
       .tooltip = wxTRANSLATE("Press this button to load the config which you save on the PC!"),
       .box = kParam,
       .row = 6,
       .span = 2},
      {.id = P::kButtonRestoreBackup,
       .kind = K::kButton,
       .caption = wxTRANSLATE("Restore Backup..."),
       .tooltip = wxTRANSLATE("Press this button to put back a configuration this device had "
                              "before a save!"),
       .box = kParam,
       .row = 7,
       .span = 2},
  };
}

// The device bytes are tried as UTF-8 first. When that gives an empty string from non-empty bytes,
// which wxString::FromUTF8 does for invalid UTF-8, each byte becomes one character instead, so
// such text still shows rather than appearing blank.
wxString DeviceText(const std::string& bytes) {
  wxString text = wxString::FromUTF8(bytes);
  return text.empty() && !bytes.empty() ? wxString::From8BitData(bytes.data(), bytes.size()) : text;
}

}  // namespace

// ESN, serial number, manufacture date. Serial number and date take at most 19 bytes, so their
// text always ends with a NUL inside the field.
const std::array<CParamOverall::Identity, 3> CParamOverall::kIdentities = {{
    {kEditEsn, "device.esn", false},
    {kEditSerial, "device.serial_number", true},
    {kEditDate, "device.manufacture_date", true},
}};

// wxTRANSLATE only marks the title for translation; the untranslated text is what the base form
// receives.
CParamOverall::CParamOverall() : CLeafForm(wxTRANSLATE("Products"), ProductsTable()) {}

// Returns at once once initialised_ is set, so later entries don't Bind the handlers again, which
// would run each handler more than once per click. The serial and date editors are read-only
// unless the session is in factory-data mode, matching StoreControls, which stores them only in
// that mode. The five device-command buttons share OnDeviceCommand, which tells them apart by
// event id.
void CParamOverall::OnInitialUpdate() {
  if (initialised_) return;
  CLeafForm::OnInitialUpdate();
  const bool factoryData = GetDevice() && GetDevice()->FactoryDataMode();
  Edit(kEditSerial)->SetEditable(factoryData);
  Edit(kEditDate)->SetEditable(factoryData);
  for (int id : {kButtonClose, kButtonOpen, kButtonSaveUserDefault, kButtonLoadUserDefault,
                 kButtonLoadFactoryDefault})
    Bind(wxEVT_BUTTON, &CParamOverall::OnDeviceCommand, this, id);
  Bind(wxEVT_BUTTON, &CParamOverall::OnSaveToPc, this, kButtonSaveToPc);
  Bind(wxEVT_BUTTON, &CParamOverall::OnLoadFromPc, this, kButtonLoadFromPc);
  Bind(wxEVT_BUTTON, &CParamOverall::OnRestoreBackup, this, kButtonRestoreBackup);
  Bind(wxEVT_MOTION, &CParamOverall::OnMouseMove, this);
}

// The tree keeps the titles this page has always shown after a change.
wxString CParamOverall::ChangedTitle() const {
  return wxGetTranslation("Produces*");
}
wxString CParamOverall::PlainTitle() const {
  return wxGetTranslation("Produces");
}

// Asks the session for both blocks together with the slot count each holds. It fails unless both
// blocks exist and each has at least params::BlockSlotCount slots for its block id, which keeps
// every slot index used by LoadControls and StoreControls in range. With no device, the outputs
// are left as the caller set them, so callers use them only after a true result.
bool CParamOverall::Blocks(uint32_t** info, uint32_t** flag) const {
  IConfigSession* device = GetDevice();
  if (!device) return false;
  int slots[2] = {};
  const int ids[2] = {Row(kPowerOnInfoRow).block, Row(kProgrammingInfoRow).block};
  *info = device->Block(ids[0], &slots[0]);
  *flag = device->Block(ids[1], &slots[1]);
  return *info && *flag && slots[0] >= params::BlockSlotCount(ids[0]) &&
         slots[1] >= params::BlockSlotCount(ids[1]);
}

// Each identity text makes a round trip through its editor: SetBytes stops at the editor's limit
// and at the first NUL, so for a row holding "AB" followed by NULs, the editor and shown_ both end
// up as "AB".
void CParamOverall::LoadControls() {
  uint32_t *info = nullptr, *flag = nullptr;
  if (!Blocks(&info, &flag)) return;
  for (size_t i = 0; i < kIdentities.size(); ++i) {
    shown_[i] = params::RowText(info, Row(kIdentities[i].row));
    Edit(kIdentities[i].editId)
        ->SetBytes(reinterpret_cast<const uint8_t*>(shown_[i].data()),
                   static_cast<int>(shown_[i].size()));
    // What the editor holds after its own limit, compared at the next store.
    shown_[i] = Edit(kIdentities[i].editId)->GetValue().utf8_string();
  }
  const params::ParamDef& firmwareRow = Row(kFirmwareRow);
  // The firmware text is cut to the row's max bytes; a shorter text is left unchanged.
  const std::string firmware = params::RowText(info, firmwareRow).substr(0, firmwareRow.max);
  // The firmware control is updated only if it really is a wxTextCtrl; ChangeValue sets the text
  // without sending a text event.
  if (auto* text = dynamic_cast<wxTextCtrl*>(FindWindow(kFirmwareText)))
    text->ChangeValue(DeviceText(firmware));
  // Any non-zero slot value checks the box. The static_cast relies on the table having created
  // check boxes under these ids.
  static_cast<wxCheckBox*>(FindWindow(kCheckPowerOnDisplay))
      ->SetValue(info[Row(kPowerOnInfoRow).slot] != 0);
  static_cast<wxCheckBox*>(FindWindow(kCheckProgrammingInfo))
      ->SetValue(flag[Row(kProgrammingInfoRow).slot] != 0);
}

// When endsWithNul is set, storeBytes is one less than the row's max. For example, with max 20 an
// editor holding 20 bytes stores only 19. The buffer is sized to storeBytes and then shrunk to the
// count GetBytes copied, so typed holds only the editor's bytes. MarkChanged runs only when
// SetRowText reports a change, while shown_ is updated either way, so the next store compares
// against what was just written.
void CParamOverall::StoreIdentity(uint32_t* block, const Identity& field, size_t index) {
  CValueEdit* edit = Edit(field.editId);
  // A field the user did not touch stays exactly as the device reported it.
  if (edit->GetValue().utf8_string() == shown_[index]) return;
  const params::ParamDef& row = Row(field.row);
  const int storeBytes = static_cast<int>(row.max) - (field.endsWithNul ? 1 : 0);
  std::string typed(static_cast<size_t>(storeBytes), '\0');
  typed.resize(
      static_cast<size_t>(edit->GetBytes(reinterpret_cast<uint8_t*>(typed.data()), storeBytes)));
  if (params::SetRowText(block, row, typed)) MarkChanged();
  shown_[index] = edit->GetValue().utf8_string();
}

// Blocks succeeding guarantees that GetDevice is non-null below. The ESN is always offered for
// storing, but the serial and date only in factory-data mode, mirroring their editability. Both
// check boxes are written through StoreSlot on every call, whether or not they changed.
void CParamOverall::StoreControls() {
  uint32_t *info = nullptr, *flag = nullptr;
  if (!Blocks(&info, &flag)) return;
  StoreIdentity(info, kIdentities[0], 0);
  if (GetDevice()->FactoryDataMode()) {
    StoreIdentity(info, kIdentities[1], 1);
    StoreIdentity(info, kIdentities[2], 2);
  }
  StoreSlot(info, Row(kPowerOnInfoRow).slot,
            static_cast<wxCheckBox*>(FindWindow(kCheckPowerOnDisplay))->GetValue());
  StoreSlot(flag, Row(kProgrammingInfoRow).slot,
            static_cast<wxCheckBox*>(FindWindow(kCheckProgrammingInfo))->GetValue());
}

// Maps the clicked button's id to a product command. An unlisted id returns through the default
// case before anything is sent, so the initial value never reaches the device on its own. When the
// command has a notice, the handler may wait for the view's worker, then shows the notice, and
// finally disconnects and reconnects through the view.
void CParamOverall::OnDeviceCommand(wxCommandEvent& event) {
  IConfigSession* device = GetDevice();
  if (!device) return;
  ProductCommand command = ProductCommand::CloseProgrammingCode;
  switch (event.GetId()) {
    case kButtonClose:
      command = ProductCommand::CloseProgrammingCode;
      break;
    case kButtonOpen:
      command = ProductCommand::OpenProgrammingCode;
      break;
    case kButtonSaveUserDefault:
      command = ProductCommand::SaveUserDefault;
      break;
    case kButtonLoadUserDefault:
      command = ProductCommand::LoadUserDefault;
      break;
    case kButtonLoadFactoryDefault:
      command = ProductCommand::LoadFactoryDefault;
      break;
    default:
      return;
  }
  device->SendProductCommand(command);
  const char* reconnectNotice = params::ProductCommandNotice(command);
  if (!reconnectNotice) return;
  CConfigFormView* view = CConfigFormView::Instance();
  // The wait happens only when there is a view and StartSettle returns true, and it finishes
  // before the notice is shown.
  if (view && device->StartSettle()) view->WaitForWorker(false);
  ShowMessage(wxGetTranslation(reconnectNotice), wxString(), wxOK, wxGetTopLevelParent(this));
  // The view outlives its pages; the reconnect rebuilds the tree and re-enters the pages.
  if (view) {
    view->DisconnectCommand();
    view->ConnectCommand();
  }
}

// Incomplete sections are checked before unread ones, so at most one warning appears, the first
// that applies. Saving goes ahead only on an explicit Yes, with No as the default. An empty path
// from ChooseFile cancels. StoreControls runs before saving so this page's edits reach the file,
// and LoadControls afterwards shows whatever the session now holds.
void CParamOverall::OnSaveToPc(wxCommandEvent& /*event*/) {
  IConfigSession* device = GetDevice();
  if (!device) return;
  // Settings that were never read are zeros: a file holding them would overwrite the
  // configuration of the device it is loaded into.
  wxString unread;
  if (!device->IncompleteSections().empty())
    unread =
        _("Some settings could not be read from the device and would be saved as 0. "
          "Save the file anyway?");
  else if (!device->UnreadSections().empty())
    unread =
        _("Some pages have not been read from the device yet and their settings would be "
          "saved as 0. Save the file anyway?");
  if (!unread.empty() && ShowMessage(unread, "Velcon", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING,
                                     wxGetTopLevelParent(this)) != wxYES)
    return;
  const wxString path = ChooseFile(wxGetTopLevelParent(this), true);
  if (path.empty()) return;
  StoreControls();
  std::string message;
  // The session reports problems through message, which is translated and shown only when it is
  // non-empty.
  device->SaveConfigFile(path.utf8_string(), &message);
  if (!message.empty())
    ShowMessage(wxGetTranslation(wxString::FromUTF8(message)), wxString(), wxOK,
                wxGetTopLevelParent(this));
  LoadControls();
}

void CParamOverall::OnLoadFromPc(wxCommandEvent& /*event*/) {
  IConfigSession* device = GetDevice();
  if (!device) return;
  const wxString path = ChooseFile(wxGetTopLevelParent(this), false);
  if (path.empty()) return;
  // Storing first puts this page's pending edits into the session before the file's values are
  // applied; LoadControls below then shows the result.
  StoreControls();
  std::string message;
  device->LoadConfigFile(path.utf8_string(), &message);
  if (!message.empty())
    ShowMessage(wxGetTranslation(wxString::FromUTF8(message)), wxString(), wxOK,
                wxGetTopLevelParent(this));
  LoadControls();
}

// Each backup is listed as its time followed by four spaces and either the number of differing
// settings or "unreadable" when differ is negative; for example, differ 3 gives "<time>    3
// settings differ". A negative or out-of-range choice does nothing; otherwise the chosen backup's
// path goes to the view's RestoreCommand.
void CParamOverall::OnRestoreBackup(wxCommandEvent& /*event*/) {
  IConfigSession* device = GetDevice();
  CConfigFormView* view = CConfigFormView::Instance();
  // The model is read here on the window thread: only while no worker fills it.
  if (!device || !view || !view->Connected() || view->Reading() || view->Writing()) return;
  const std::vector<BackupChoice> backups = device->DeviceBackups();
  if (backups.empty()) {
    ShowMessage(_("There is no backup of this device yet."), "Velcon", wxOK | wxICON_INFORMATION,
                wxGetTopLevelParent(this));
    return;
  }
  wxArrayString lines;
  for (const BackupChoice& b : backups) {
    const wxString differ =
        b.differ < 0 ? _("unreadable") : wxString::Format(_("%d settings differ"), b.differ);
    lines.Add(wxString::FromUTF8(b.time) + "    " + differ);
  }
  const int chosen =
      ChooseOne(wxGetTopLevelParent(this), _("Choose the backup to put back on the device:"),
                _("Restore Backup"), lines);
  if (chosen < 0 || static_cast<size_t>(chosen) >= backups.size()) return;
  view->RestoreCommand(backups[static_cast<size_t>(chosen)].path);
}

// Inside the rectangle x 40..172, y 21..31 (bounds included, in this window's coordinates), the
// Products box gets a tooltip showing the pointer position; for example, (100, 25) gives
// "point.x=100, point.y=25".
void CParamOverall::OnMouseMove(wxMouseEvent& event) {
  const wxPoint point = event.GetPosition();
  if (point.x >= 40 && point.x <= 172 && point.y >= 21 && point.y <= 31)
    if (wxWindow* box = FindWindow(kBoxProducts))
      box->SetToolTip(
          wxString::Format("In the OnMouseMove, point.x=%d, point.y=%d", point.x, point.y));
  // Skipping passes the motion event on, so default and parent handling still see it.
  event.Skip();
}

}  // namespace forms
