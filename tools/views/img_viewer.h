#pragma once

#include <map>
#include <memory>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/timer.h>

#include "forms/child_form_view.h"
#include "tools/decode_job.h"
#include "tools/grey_picture.h"
#include "tools/image_upload.h"

class wxButton;
class wxGauge;
class wxListCtrl;
class wxNotebook;
class wxRadioButton;
class wxStaticText;

namespace tools {

class CPictureAreaView;

// Control ids of the "Imager" page.
enum ImgControl {
  kIdPictureArea = 1016,
  kIdPictureTabs = 1014,
  kIdUploadProgress = 1015,
  kIdCloseNote = 1040,
  kIdRatioGroup = 1020,
  kIdRatio1to1 = 1017,
  kIdRatio1to4 = 1018,
  kIdRatio1to16 = 1019,
  kIdSizeGroup = 1041,
  kIdSize640 = 1042,
  kIdSize752 = 1043,
  kIdSize1280 = 1044,
  kIdUpload = 1007,
  kIdSaveImage = 1008,
  kIdCloseAll = 1009,
  kIdDecode = 1045,
  kIdQualityLine = 1046,
  kIdCodeList = 1047,
  kIdZoomGroup = 1048,
  kIdZoomFit = 1049,
  kIdZoomActual = 1050,
  kIdZoomDouble = 1051,
};
inline constexpr int kProgressTimerId = 12;
inline constexpr int kDecodeTimerId = 13;
// The parameter block holding the device's picture size class.
inline constexpr int kImageBlockId = 191;

// The "Imager" page: uploads pictures on a worker that holds the link for the whole upload,
// shows each in a tab of its own with its quality, decodes the codes in it on a worker, and saves
// them as BMP, RAW or PNG files.
class CIMGViewer : public forms::COVChildFormView {
 public:
  explicit CIMGViewer(devlink::CCommandTransport* transport = nullptr);
  ~CIMGViewer() override;

  void OnInitialUpdate() override;
  void Relayout() override;
  int CountNodes() override { return 1; }
  int BuildNodes(forms::NodeRecord* records, int capacity) override;
  int OnEnterNode(forms::NodeRecord* record) override;
  wxString PageTitle() const override { return "Imager"; }
  void SetCommandTransport(devlink::CCommandTransport* transport) override;
  // Before the link closes: cancels a running upload and waits, a bounded time, for its worker
  // to end, then shows what came. False (the worker still reads the link) when it did not end.
  bool ReleaseLink() override;

  bool Uploading() const { return upload_ && upload_->Running(); }
  int PictureCount() const { return static_cast<int>(pictures_.size()); }
  const GreyPicture* Picture(int index) const;
  const GreyPicture* SelectedPicture() const;
  wxNotebook* Tabs() const { return tabs_; }
  // Closes the picture of tab index (what a double click on that tab does).
  void ClosePicture(int index);
  // The progress timer's work: ends a finished upload and shows its picture.
  void PollUpload();
  bool Decoding() const { return decodeJob_.Running(); }
  // The decode timer's work: shows what a finished decode found.
  void PollDecode();
  // The codes found in the selected picture, as outlined and listed; none before a decode.
  const std::vector<FoundCode>& ShownCodes() const;
  CPictureAreaView* Area() const { return area_; }

 private:
  void ShowStatus(const wxString& text);
  void AddPicture(std::unique_ptr<GreyPicture> picture);
  wxString TabName(const GreyPicture& picture) const;
  SensorSize ChosenSize() const;
  int ChosenShift() const;
  void LoadSizeClass();
  // Draws the selected picture with its codes, its list and its quality line.
  void ShowSelected();
  void ShowCodes();

  void OnUpload(wxCommandEvent& event);
  void OnSave(wxCommandEvent& event);
  void OnCloseAll(wxCommandEvent& event);
  void OnTabChanged(wxBookCtrlEvent& event);
  void OnTabDoubleClick(wxMouseEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnDecode(wxCommandEvent& event);
  void OnZoom(wxCommandEvent& event);

  std::unique_ptr<ImageUpload> upload_;
  wxTimer progressTimer_{this, kProgressTimerId};
  int uploadCounter_ = 0;
  int loadedSizeClass_ = -1;
  std::vector<std::unique_ptr<GreyPicture>> pictures_;  // in tab order
  DecodeJob decodeJob_;
  wxTimer decodeTimer_{this, kDecodeTimerId};
  std::map<int, std::vector<FoundCode>> decoded_;  // by picture number

  CPictureAreaView* area_ = nullptr;
  wxNotebook* tabs_ = nullptr;
  wxGauge* progress_ = nullptr;
  wxRadioButton* ratios_[3] = {};
  wxRadioButton* sizes_[3] = {};
  wxStaticText* qualityLine_ = nullptr;
  wxListCtrl* codeList_ = nullptr;
};

}  // namespace tools
