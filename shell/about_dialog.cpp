/*
 * Builds the modal about box: a 48-pixel program picture beside the bold, enlarged title and a
 * one-line purpose, with a default OK button below. The button ends the dialog through its wxID_OK
 * id.
 */
#include "shell/about_dialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "shell/app_info.h"

namespace shell {

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, _("About Velcon1.6.2")) {
  auto* picture = new wxStaticBitmap(
      this, wxID_ANY,
      wxArtProvider::GetBitmapBundle(wxART_EXECUTABLE_FILE, wxART_MESSAGE_BOX, wxSize(48, 48)));
  auto* name = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(kAppTitle));
  name->SetFont(name->GetFont().Bold().Larger());
  auto* purpose = new wxStaticText(this, wxID_ANY, _("Configuration program for barcode scanners"));
  auto* ok = new wxButton(this, wxID_OK, _("OK"));
  ok->SetDefault();

  auto* text = new wxBoxSizer(wxVERTICAL);
  text->Add(name, 0, wxBOTTOM, 6);
  text->Add(purpose);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(picture, 0, wxALL, 12);
  row->Add(text, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(row);
  sizer->Add(ok, 0, wxALIGN_RIGHT | wxALL, 10);
  // SetSizerAndFit sizes the dialog to the sizer's minimum, so the box is only as large as its
  // texts need; it is then centred on the parent.
  SetSizerAndFit(sizer);
  CentreOnParent();
}

}  // namespace shell
