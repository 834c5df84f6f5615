/*
 * Builds and runs the firmware open dialog. A file control opens at the start path, and two
 * read-only panels are refilled by DescribeFile on every selection, folder or filter change. OK
 * and activation close the dialog only on an existing file. Kits looked at are parsed into
 * previewDir_, and the destructor removes the parts unpacked there.
 */
#include "flasher/gui/my_open_dlg.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/filectrl.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "flasher/gui/control_ids.h"
#include "flasher/gui/unpacked_parts.h"
#include "flasher/gui/window_texts.h"

namespace flasher::gui {

CMyOpenDlg::CMyOpenDlg(wxWindow* parent, const std::string& startPath,
                       const std::string& previewDir)
    : wxDialog(parent, wxID_ANY, kOpenDialogTitle, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      previewDir_(previewDir) {
  // wxFileName splits the start path into the folder the list opens in and the file name
  // preselected there.
  const wxFileName start(wxString::FromUTF8(startPath));
  files_ =
      new wxFileCtrl(this, kIdOpenFileList, start.GetPath(), start.GetFullName(), kOpenDialogFilter,
                     wxFC_OPEN, wxDefaultPosition, FromDIP(wxSize(640, 320)));

  auto* panels = new wxBoxSizer(wxHORIZONTAL);
  // Each panel is a label over a multiline read-only text. Both columns get stretch factor 1, so
  // they share the width evenly. The returned control is kept so it can be filled later.
  auto addPanel = [&](int id, const char* label) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, label), 0, wxBOTTOM, FromDIP(3));
    auto* text = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition,
                                FromDIP(wxSize(300, 110)), wxTE_MULTILINE | wxTE_READONLY);
    column->Add(text, 1, wxEXPAND);
    panels->Add(column, 1, wxEXPAND | wxRIGHT, FromDIP(8));
    return text;
  };
  information_ = addPanel(kIdOpenInformation, kOpenDialogInformationLabel);
  products_ = addPanel(kIdOpenProducts, kOpenDialogProductsLabel);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, kIdOpenAll, kOpenDialogAll));
  buttons->AddStretchSpacer();
  auto* ok = new wxButton(this, wxID_OK);
  ok->SetDefault();
  buttons->Add(ok, 0, wxRIGHT, FromDIP(8));
  buttons->Add(new wxButton(this, wxID_CANCEL));

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(files_, 1, wxEXPAND | wxALL, FromDIP(8));
  top->Add(panels, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));
  top->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(8));
  // SetSizerAndFit sets the size the controls need, and the sizing below never goes under it.
  SetSizerAndFit(top);
  // Large enough to browse a folder of firmware, whatever the size of the window it belongs to,
  // but never beyond the screen.
  const int display = wxDisplay::GetFromWindow(parent != nullptr ? parent : this);
  const wxRect area =
      wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  // Take a DIP-scaled size of 1000 by 720. On a 1280 by 800 client area the cap is 1152 by 720, so
  // the size stays. On 1024 by 768 it shrinks to 921 by 691, and IncTo then raises it back if the
  // fitted size is larger.
  wxSize size = FromDIP(wxSize(kPreferredWidth, kPreferredHeight));
  size.DecTo(wxSize(area.GetWidth() * 9 / 10, area.GetHeight() * 9 / 10));
  size.IncTo(GetSize());
  SetSize(size);
  CentreOnScreen();

  // Folder and filter changes go to the same handler, so the panels follow whatever path the
  // control now reports. DescribeFile blanks them when that path is empty or not a file.
  files_->Bind(wxEVT_FILECTRL_SELECTIONCHANGED, &CMyOpenDlg::OnSelectionChanged, this);
  files_->Bind(wxEVT_FILECTRL_FOLDERCHANGED, &CMyOpenDlg::OnSelectionChanged, this);
  files_->Bind(wxEVT_FILECTRL_FILTERCHANGED, &CMyOpenDlg::OnSelectionChanged, this);
  files_->Bind(wxEVT_FILECTRL_FILEACTIVATED, &CMyOpenDlg::OnActivated, this);
  Bind(wxEVT_BUTTON, &CMyOpenDlg::OnAll, this, kIdOpenAll);
  Bind(wxEVT_BUTTON, &CMyOpenDlg::OnOk, this, wxID_OK);
  // Describes the start file at once, because no change event fires for the initial selection.
  DescribeFile(startPath);
}

CMyOpenDlg::~CMyOpenDlg() {
  // Passes AllPartsTrailer() rather than trailer_, which describes only the last kit parsed here.
  RemoveUnpackedFiles(previewDir_, AllPartsTrailer());
}

std::string CMyOpenDlg::Directory() const {
  return files_->GetDirectory().utf8_string();
}

std::string CMyOpenDlg::Path() const {
  return files_->GetPath().utf8_string();
}

void CMyOpenDlg::DescribeFile(const std::string& path) {
  // The order matters: ParseKit runs only on an existing file, and only kKitValid counts. ParseKit
  // fills trailer_, which DescribeKit then reads.
  const bool valid = !path.empty() && wxFileName::FileExists(wxString::FromUTF8(path)) &&
                     ParseKit(path, &trailer_, previewDir_) == kKitValid;
  if (!valid) {
    information_->ChangeValue(" ");
    products_->ChangeValue(wxEmptyString);
    return;
  }
  const KitDescription description = DescribeKit(trailer_);
  information_->ChangeValue(wxString::FromUTF8(PanelText(description.information)));
  products_->ChangeValue(wxString::FromUTF8(PanelText(description.products)));
}

void CMyOpenDlg::ShowAllFiles() {
  // Filter index 1 is the appended all-files pattern only while kOpenDialogFilter holds exactly
  // one description|pattern pair.
  files_->SetWildcard(wxString(kOpenDialogFilter) + "|" + kOpenDialogAllFilter);
  files_->SetFilterIndex(1);
}

wxString CMyOpenDlg::InformationText() const {
  return information_->GetValue();
}
wxString CMyOpenDlg::ProductsText() const {
  return products_->GetValue();
}

void CMyOpenDlg::OnSelectionChanged(wxFileCtrlEvent&) {
  DescribeFile(Path());
}

void CMyOpenDlg::OnActivated(wxFileCtrlEvent&) {
  // Activation ends the dialog only when the path names an existing file, just as OnOk does.
  if (wxFileName::FileExists(files_->GetPath())) EndModal(wxID_OK);
}

void CMyOpenDlg::OnAll(wxCommandEvent&) {
  ShowAllFiles();
}

// Skip hands the click to the default OK handling, which closes the dialog. Not skipping swallows
// the click.
void CMyOpenDlg::OnOk(wxCommandEvent& event) {
  // The dialog is for one existing file: OK with a folder or nothing selected does nothing.
  if (wxFileName::FileExists(files_->GetPath())) event.Skip();
}

}  // namespace flasher::gui
