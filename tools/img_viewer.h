#pragma once

#include <memory>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/timer.h>

#include "forms/child_form_view.h"
#include "tools/grey_picture.h"
#include "tools/image_upload.h"

class wxButton;
class wxGauge;
class wxNotebook;
class wxRadioButton;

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
};
inline constexpr int kProgressTimerId = 12;
// The parameter block holding the device's picture size class.
inline constexpr int kImageBlockId = 191;

// The "Imager" page: uploads pictures on a worker that holds the link for the whole upload,
// shows each in a tab of its own, and saves them as BMP or RAW files.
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

 private:
  void ShowStatus(const wxString& text);
  void AddPicture(std::unique_ptr<GreyPicture> picture);
  wxString TabName(const GreyPicture& picture) const;
  SensorSize ChosenSize() const;
  int ChosenShift() const;
  void LoadSizeClass();

  void OnUpload(wxCommandEvent& event);
  void OnSave(wxCommandEvent& event);
  void OnCloseAll(wxCommandEvent& event);
  void OnTabChanged(wxBookCtrlEvent& event);
  void OnTabDoubleClick(wxMouseEvent& event);
  void OnTimer(wxTimerEvent& event);

  std::unique_ptr<ImageUpload> upload_;
  wxTimer progressTimer_{this, kProgressTimerId};
  int uploadCounter_ = 0;
  int loadedSizeClass_ = -1;
  std::vector<std::unique_ptr<GreyPicture>> pictures_;  // in tab order

  CPictureAreaView* area_ = nullptr;
  wxNotebook* tabs_ = nullptr;
  wxGauge* progress_ = nullptr;
  wxRadioButton* ratios_[3] = {};
  wxRadioButton* sizes_[3] = {};
};

}  // namespace tools
