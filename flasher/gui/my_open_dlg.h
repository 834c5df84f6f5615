#pragma once

#include <wx/dialog.h>
#include <wx/filectrl.h>

#include <string>

#include "flasher/firmware_kit.h"

class wxTextCtrl;

namespace flasher::gui {

// The firmware open dialog: one existing file, the firmware filter, and below the file list two
// read-only panels that describe the selected kit whenever the selection, the folder or the file
// type changes. "All" lists every file of the folder, whatever its ending, because the content
// of a file, not its name, makes it a kit or a plain image.
class CMyOpenDlg : public wxDialog {
 public:
  // previewDir: where kits are unpacked while they are looked at, so that browsing never touches
  // the parts the main window has unpacked. Removed when the dialog goes.
  CMyOpenDlg(wxWindow* parent, const std::string& startPath, const std::string& previewDir);
  ~CMyOpenDlg() override;

  std::string Path() const;
  // The folder the file list shows (where the user browsed to, even when cancelling).
  std::string Directory() const;
  // Parses the file and shows its description (a single space and nothing for a file that is
  // not a valid kit).
  void DescribeFile(const std::string& path);
  // The file list now shows every file.
  void ShowAllFiles();

  wxString InformationText() const;
  wxString ProductsText() const;
  wxFileCtrl* FileList() const { return files_; }

 private:
  void OnSelectionChanged(wxFileCtrlEvent& event);
  void OnActivated(wxFileCtrlEvent& event);
  void OnAll(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);

  static constexpr int kPreferredWidth = 1000;
  static constexpr int kPreferredHeight = 720;

  const std::string previewDir_;
  KitTrailer trailer_;  // the dialog's own record of the selected kit
  wxFileCtrl* files_ = nullptr;
  wxTextCtrl* information_ = nullptr;
  wxTextCtrl* products_ = nullptr;
};

}  // namespace flasher::gui
