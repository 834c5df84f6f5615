/*
 * Builds and drives the image page: uploads of the device's last image, tabs that name the
 * received pictures, one picture area that draws the selected picture with its quality line and
 * found codes, and decoding of that picture. The upload runs in ImageUpload and the decode in
 * decodeJob_, each polled by its own repeating timer. PollUpload adds the picture once the upload
 * finishes, and PollDecode stores the codes by picture number in decoded_. pictures_ and the
 * notebook pages are kept index for index, so adding, closing and selecting act on both.
 * ReleaseLink cancels a running upload and waits, within a time limit, for it to end.
 */
#include "tools/views/img_viewer.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "forms/config_session.h"
#include "forms/status_panes.h"
#include "platform/clock.h"
#include "tools/messages.h"
#include "tools/picture_files.h"
#include "tools/picture_quality.h"
#include "tools/tool_texts.h"
#include "tools/views/picture_area_view.h"
#include "tools/views/view_save_dialog.h"
#include "tools/views/view_text.h"
#include "tools/visible_text.h"

namespace tools {
namespace {

const char* const kSizeTip = wxTRANSLATE(
    "The resolution of the image.It can auto receive if system support,or not you must setting "
    "it correct.");
const char* const kRatioTips[3] = {
    // xgettext:no-c-format
    wxTRANSLATE("Setting the horizontal and the vertical with the 100% of the image."),
    // xgettext:no-c-format
    wxTRANSLATE("Setting the horizontal and the vertical with the 50% of the image."),
    // xgettext:no-c-format
    wxTRANSLATE("Setting the horizontal and the vertical with the 25% of the image.")};
const char* const kUploadTip =
    wxTRANSLATE("Press this button to capture the image and display on the above screen.");
const char* const kSaveTip =
    wxTRANSLATE("Press this button to save the image which display on the above screen now.");
const char* const kCloseAllTip =
    wxTRANSLATE("Press this button to close all the image in displaying.");
const char* const kMsgBusy = wxTRANSLATE("The device is busy, try again.");
const char* const kDecodeCaption = wxTRANSLATE("Decode");
const char* const kZoomCaption = wxTRANSLATE("Zoom");
const char* const kZoomFitCaption = wxTRANSLATE("Fit");
// How often the window looks whether a decode has ended.
constexpr int kDecodePollMs = 20;
// The least width given to the quality line and the code list, so they can shrink with the window
// instead of pushing the buttons out of view.
constexpr int kNarrowestColumn = 120;
constexpr int kCodeListHeight = 90;
// ShownCodes returns this by reference when a picture has no entry, so it must outlive every
// caller; a namespace-scope constant does.
const std::vector<FoundCode> kNoCodes;

// format is one of the fixed UTF-8 formats taking one int; kTabNameFormat with 7, for example,
// gives "Img0007".
wxString Printf(const char* format, int value) {
  return wxString::Format(wxString::FromUTF8(format), value);
}

}  // namespace

CIMGViewer::CIMGViewer(devlink::CCommandTransport* transport) {
  // Goes through SetCommandTransport, so without a transport there is no upload object, and
  // OnUpload does nothing until the framework passes one.
  SetCommandTransport(transport);
}

CIMGViewer::~CIMGViewer() {
  // Both timers stop first, so neither poll runs while the upload and the pictures are being
  // destroyed.
  progressTimer_.Stop();
  decodeTimer_.Stop();
  // Ask the device to stop; the worker then ends within the transport's time-out and the lock
  // goes back with it.
  if (Uploading()) upload_->Cancel();
  upload_.reset();
}

void CIMGViewer::SetCommandTransport(devlink::CCommandTransport* transport) {
  // A page that has its transport keeps it when the framework passes none; a running upload
  // keeps the one it started on.
  if (!transport || transport == GetCommandTransport() || Uploading()) return;
  COVChildFormView::SetCommandTransport(transport);
  // This is reached only when Uploading() is false, so the object being replaced has no upload in
  // progress by that test.
  upload_ = std::make_unique<ImageUpload>(*transport);
}

void CIMGViewer::OnInitialUpdate() {
  if (initialised_) return;
  area_ = new CPictureAreaView(this, kIdPictureArea);
  // The tabs stay hidden until the first picture arrives; AddPicture shows them, and closing the
  // last picture hides them again.
  tabs_ = new wxNotebook(this, kIdPictureTabs, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
  tabs_->Hide();
  // The gauge runs from 0 to 100, matching the Progress() * 100 that PollUpload writes into it.
  progress_ = new wxGauge(this, kIdUploadProgress, 100);
  auto* note = new wxStaticText(this, kIdCloseNote, _("Note: Double click to close image."));

  auto* ratioBox =
      new wxStaticBoxSizer(new wxStaticBox(this, kIdRatioGroup, _("ImgRadio")), wxVERTICAL);
  // A ratio button's position is the shift that ChosenShift returns, from 0 to 2.
  const char* const ratioCaptions[3] = {"1:  1", "1:  4", "1:16"};
  const int ratioIds[3] = {kIdRatio1to1, kIdRatio1to4, kIdRatio1to16};
  for (int i = 0; i < 3; ++i) {
    ratios_[i] = new wxRadioButton(ratioBox->GetStaticBox(), ratioIds[i],
                                   wxString::FromUTF8(ratioCaptions[i]), wxDefaultPosition,
                                   wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    ratios_[i]->SetToolTip(Tr(kRatioTips[i]));
    ratioBox->Add(ratios_[i], 0, wxALL, 2);
  }
  auto* sizeBox =
      new wxStaticBoxSizer(new wxStaticBox(this, kIdSizeGroup, _("ImgSize")), wxVERTICAL);
  // Size button i is size class i: ChosenSize maps it through kSensorSizes, and LoadSizeClass
  // selects it from the value the device reports.
  const char* const sizeCaptions[3] = {"640*480", "752*480", "1280*1024"};
  const int sizeIds[3] = {kIdSize640, kIdSize752, kIdSize1280};
  for (int i = 0; i < 3; ++i) {
    sizes_[i] =
        new wxRadioButton(sizeBox->GetStaticBox(), sizeIds[i], wxString::FromUTF8(sizeCaptions[i]),
                          wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    sizes_[i]->SetToolTip(Tr(kSizeTip));
    sizeBox->Add(sizes_[i], 0, wxALL, 2);
  }
  // wxRB_GROUP on the first button starts each group, and the first button of each group is
  // selected by default.
  ratios_[0]->SetValue(true);
  sizes_[0]->SetValue(true);
  auto* zoomBox =
      new wxStaticBoxSizer(new wxStaticBox(this, kIdZoomGroup, Tr(kZoomCaption)), wxVERTICAL);
  const wxString zoomCaptions[3] = {Tr(kZoomFitCaption), "1:1", "2:1"};
  // OnZoom tells the three zoom buttons apart only by these ids.
  const int zoomIds[3] = {kIdZoomFit, kIdZoomActual, kIdZoomDouble};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new wxRadioButton(zoomBox->GetStaticBox(), zoomIds[i], zoomCaptions[i],
                                    wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    radio->SetToolTip(Tr(kZoomTip));
    radio->Bind(wxEVT_RADIOBUTTON, &CIMGViewer::OnZoom, this);
    zoomBox->Add(radio, 0, wxALL, 2);
  }
  // Neither the quality line nor the list may widen the page past the window: the buttons
  // beside them must stay in view.
  qualityLine_ = new wxStaticText(this, kIdQualityLine, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxST_ELLIPSIZE_END);
  // With wxST_ELLIPSIZE_END and this small least width, a long quality line is cut with an
  // ellipsis rather than widening the column.
  qualityLine_->SetMinSize(wxSize(kNarrowestColumn, -1));
  codeList_ = new wxListCtrl(this, kIdCodeList, wxDefaultPosition, wxDefaultSize,
                             wxLC_REPORT | wxLC_SINGLE_SEL);
  // The columns hold the code's format, its text, and its position and size, in the order
  // ShowCodes fills them.
  const int columnWidths[3] = {110, 300, 200};
  for (int i = 0; i < 3; ++i) {
    codeList_->InsertColumn(i, Tr(kCodeListColumns[i]), wxLIST_FORMAT_LEFT, columnWidths[i]);
  }
  codeList_->SetMinSize(wxSize(kNarrowestColumn, kCodeListHeight));

  auto* upload = new wxButton(this, kIdUpload, _("Upload Last Image"));
  auto* save = new wxButton(this, kIdSaveImage, _("Save Image"));
  auto* decode = new wxButton(this, kIdDecode, Tr(kDecodeCaption));
  auto* closeAll = new wxButton(this, kIdCloseAll, _("Close All Images"));
  upload->SetToolTip(Tr(kUploadTip));
  save->SetToolTip(Tr(kSaveTip));
  decode->SetToolTip(Tr(kDecodeTip));
  closeAll->SetToolTip(Tr(kCloseAllTip));

  auto* pictureColumn = new wxBoxSizer(wxVERTICAL);
  // The tabs take only their own height, and the picture area with proportion 1 takes the rest of
  // the column.
  pictureColumn->Add(tabs_, 0, wxEXPAND);
  pictureColumn->Add(area_, 1, wxEXPAND);
  pictureColumn->Add(qualityLine_, 0, wxEXPAND | wxTOP, 4);
  pictureColumn->Add(codeList_, 0, wxEXPAND | wxTOP, 4);
  pictureColumn->Add(progress_, 0, wxEXPAND | wxTOP, 4);
  pictureColumn->Add(note, 0, wxTOP, 4);
  auto* controlColumn = new wxBoxSizer(wxVERTICAL);
  controlColumn->Add(ratioBox, 0, wxEXPAND | wxBOTTOM, 6);
  controlColumn->Add(sizeBox, 0, wxEXPAND | wxBOTTOM, 6);
  controlColumn->Add(zoomBox, 0, wxEXPAND | wxBOTTOM, 6);
  for (wxButton* button : {upload, save, decode, closeAll}) {
    controlColumn->Add(button, 0, wxEXPAND | wxBOTTOM, 4);
  }
  auto* page = new wxBoxSizer(wxHORIZONTAL);
  page->Add(pictureColumn, 1, wxEXPAND | wxALL, 5);
  page->Add(controlColumn, 0, wxALL, 5);
  SetSizer(page);

  upload->Bind(wxEVT_BUTTON, &CIMGViewer::OnUpload, this);
  save->Bind(wxEVT_BUTTON, &CIMGViewer::OnSave, this);
  decode->Bind(wxEVT_BUTTON, &CIMGViewer::OnDecode, this);
  closeAll->Bind(wxEVT_BUTTON, &CIMGViewer::OnCloseAll, this);
  tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CIMGViewer::OnTabChanged, this);
  // A double click on a tab closes that tab's picture; the click's position decides which one.
  tabs_->Bind(wxEVT_LEFT_DCLICK, &CIMGViewer::OnTabDoubleClick, this);
  Bind(wxEVT_TIMER, &CIMGViewer::OnTimer, this, kProgressTimerId);
  // Decode ticks reach PollDecode through their own id, separately from the progress timer that
  // OnTimer handles.
  Bind(
      wxEVT_TIMER, [this](wxTimerEvent&) { PollDecode(); }, kDecodeTimerId);

  // The base initialisation runs last, after every control exists and is bound.
  CMyChildFormView::OnInitialUpdate();
}

void CIMGViewer::Relayout() {
  FitToParent();
  Layout();
}

int CIMGViewer::BuildNodes(forms::NodeRecord* records, int capacity) {
  return FillRecord(records, capacity, wxGetTranslation(PageTitle()));
}

int CIMGViewer::OnEnterNode(forms::NodeRecord* record) {
  const int shown = COVChildFormView::OnEnterNode(record);
  // The device's size class is checked on each visit that shows the page.
  if (shown) LoadSizeClass();
  return shown;
}

// The size the device reported (read when the page is first visited) selects the size; a
// choice the user made afterwards stays until the device reports something new.
void CIMGViewer::LoadSizeClass() {
  forms::IConfigSession* device = GetDevice();
  int slots = 0;
  const uint32_t* block = device ? device->Block(kImageBlockId, &slots) : nullptr;
  // Nothing changes when the block is missing, has no slots, or holds a class outside 0 to
  // kSizeClassCount - 1.
  if (!block || slots < 1 || block[0] >= static_cast<uint32_t>(kSizeClassCount)) return;
  const int sizeClass = static_cast<int>(block[0]);
  // Example: the device reports 1 and the user then picks 0; on the next visit the device again
  // reports 1, which equals loadedSizeClass_, so the return here leaves 0 selected.
  if (sizeClass == loadedSizeClass_) return;
  loadedSizeClass_ = sizeClass;
  sizes_[sizeClass]->SetValue(true);
}

SensorSize CIMGViewer::ChosenSize() const {
  // When no size button is set, the first size is used.
  for (int i = 0; i < kSizeClassCount; ++i) {
    if (sizes_[i]->GetValue()) return kSensorSizes[i];
  }
  return kSensorSizes[0];
}

int CIMGViewer::ChosenShift() const {
  // The button index doubles as the shift, so ratios_ must have at least kMaxShift + 1 buttons;
  // with none set the shift is 0.
  for (int shift = 0; shift <= kMaxShift; ++shift) {
    if (ratios_[shift]->GetValue()) return shift;
  }
  return 0;
}

void CIMGViewer::ShowStatus(const wxString& text) {
  SetStatusText(forms::kPaneMessage, text);
}

const GreyPicture* CIMGViewer::Picture(int index) const {
  // Any index out of range gives nullptr, including the -1 that GetSelection returns when there
  // are no pages.
  return index >= 0 && index < PictureCount() ? pictures_[static_cast<size_t>(index)].get()
                                              : nullptr;
}

const GreyPicture* CIMGViewer::SelectedPicture() const {
  return tabs_ ? Picture(tabs_->GetSelection()) : nullptr;
}

wxString CIMGViewer::TabName(const GreyPicture& picture) const {
  // Example: picture 12, not yet saved, is named "Img0012*"; after a save, OnSave renames it
  // without the mark.
  wxString name = Printf(kTabNameFormat, picture.Number());
  if (!picture.Saved()) name += kUnsavedMark;
  return name;
}

void CIMGViewer::OnUpload(wxCommandEvent&) {
  if (!upload_) return;
  // While an upload runs, the upload button works as cancel.
  if (upload_->Running()) {
    upload_->Cancel();
    return;
  }
  // uploadCounter_ is passed to Start and advanced only when the upload has started, so a busy or
  // refused attempt leaves it unchanged.
  switch (upload_->Start(ChosenSize(), ChosenShift(), uploadCounter_)) {
    case UploadStart::kStarted:
      ++uploadCounter_;
      progress_->SetValue(0);
      ShowStatus(Tr(kMsgUploading));
      // The repeating progress timer drives PollUpload until the upload finishes or stops.
      progressTimer_.Start(kProgressPeriodMs);
      break;
    case UploadStart::kBusy:
      ShowStatus(Tr(kMsgBusy));
      break;
    // No link and an upload already running end without a message.
    case UploadStart::kNoLink:
    case UploadStart::kAlreadyRunning:
      break;
  }
}

bool CIMGViewer::ReleaseLink() {
  // With no upload running, the link is free at once.
  if (!Uploading()) return true;
  upload_->Cancel();
  // After the cancel byte the device stops sending, and the worker's read ends once the line has
  // been quiet for the transport's time-out. The user waits, but the window keeps painting (the
  // progress timer may collect the upload meanwhile).
  const devlink::CCommandTransport* transport = GetCommandTransport();
  // Without a transport the default time-out is used.
  const int timeoutMs =
      transport ? transport->Timeout() : devlink::CCommandTransport::kDefaultTimeoutMs;
  // Example: a 1000 ms time-out gives 2 * 1000 + 2000 = 4000 ms before the wait gives up.
  const uint64_t limitMs = static_cast<uint64_t>(2 * timeoutMs + kUploadStopSlackMs);
  const uint64_t start = platform::MonotonicMs();
  {
    // wxWindowDisabler blocks input to every window while wxYield keeps paint and timer events
    // flowing. Its scope ends before the status message and PollUpload below, so input is back by
    // then.
    wxWindowDisabler noInput;
    // Each pass waits up to kUploadStopPollMs for the worker and then yields. The loop ends when
    // the upload no longer runs (the progress timer may have collected it), when the worker has
    // finished, or when the limit has passed.
    while (Uploading() && !upload_->WaitFinished(kUploadStopPollMs) &&
           platform::MonotonicMs() - start < limitMs)
      wxYield();
  }
  // An upload still running and unfinished after the limit is reported as busy, and the caller
  // gets false.
  if (Uploading() && !upload_->Finished()) {
    ShowStatus(Tr(kMsgBusy));
    return false;
  }
  // A finished upload that has not been collected is collected here, so its picture, even an
  // incomplete one, is added before true is returned.
  PollUpload();
  return true;
}

void CIMGViewer::OnTimer(wxTimerEvent&) {
  PollUpload();
}

void CIMGViewer::PollUpload() {
  // A missing or stopped upload also stops the timer; this covers an upload that ReleaseLink has
  // already collected.
  if (!upload_ || !upload_->Running()) {
    progressTimer_.Stop();
    return;
  }
  // Progress() is scaled by 100 to fit the gauge; 0.42, for example, shows as 42.
  progress_->SetValue(static_cast<int>(upload_->Progress() * 100));
  if (!upload_->Finished()) return;
  progressTimer_.Stop();
  UploadResult result = upload_->Collect();
  // An upload that yields no picture is reported as a failure; otherwise complete chooses between
  // the success message and the incomplete one.
  if (!result.picture) {
    ShowStatus(Tr(kMsgUploadFail));
    return;
  }
  AddPicture(std::move(result.picture));
  ShowStatus(Tr(result.complete ? kMsgUploadSucceed : kMsgUploadIncomplete));
}

void CIMGViewer::AddPicture(std::unique_ptr<GreyPicture> picture) {
  const wxString name = TabName(*picture);
  // The picture is pushed before its page is added and selected, so the selection change finds it
  // at the same index in pictures_.
  pictures_.push_back(std::move(picture));
  // The tabs only name the pictures; the one picture area below them draws the selected one.
  tabs_->AddPage(new wxPanel(tabs_, wxID_ANY, wxDefaultPosition, wxSize(0, 0)), name, true);
  // Layout follows so that the shown tabs take their place above the picture area.
  tabs_->Show();
  ShowSelected();
  Layout();
}

void CIMGViewer::OnTabChanged(wxBookCtrlEvent& event) {
  // Skip lets the notebook finish its own handling of the page change.
  event.Skip();
  ShowSelected();
}

void CIMGViewer::ShowSelected() {
  const GreyPicture* picture = SelectedPicture();
  area_->ShowPicture(picture);
  if (!picture) {
    // With no picture selected, the quality line is emptied, and ShowCodes empties the list and
    // the drawn codes.
    qualityLine_->SetLabel(wxEmptyString);
    ShowCodes();
    return;
  }
  // Measuring takes a few milliseconds even for the largest picture, so it is done here.
  const PictureQuality q = MeasureQuality(*picture);
  // Each rating word is translated separately before it is placed into the translated line format.
  qualityLine_->SetLabel(
      wxString::Format(Tr(kQualityLineFormat), q.sharpness, Tr(RatingWord(q.sharpnessRating)),
                       q.darkLevel, q.brightLevel, Tr(RatingWord(q.contrastRating)), q.blackPercent,
                       q.whitePercent, Tr(RatingWord(q.exposureRating))));
  ShowCodes();
}

const std::vector<FoundCode>& CIMGViewer::ShownCodes() const {
  const GreyPicture* picture = SelectedPicture();
  // decoded_ is keyed by picture number rather than by tab index, so closing other tabs does not
  // move the entries.
  const auto found = picture ? decoded_.find(picture->Number()) : decoded_.end();
  return found == decoded_.end() ? kNoCodes : found->second;
}

// The codes of the selected picture on it and in the list; a picture decoded without finding
// any says so in the list.
void CIMGViewer::ShowCodes() {
  const GreyPicture* picture = SelectedPicture();
  const std::vector<FoundCode>& codes = ShownCodes();
  area_->SetCodes(codes);
  codeList_->DeleteAllItems();
  // Three cases: a picture never decoded shows an empty list, a picture decoded without codes
  // shows the single no-code line, and a picture with codes gets one row per code.
  if (picture && codes.empty() && decoded_.count(picture->Number())) {
    codeList_->InsertItem(0, Tr(kMsgNoCodeFound));
    return;
  }
  long row = 0;
  for (const FoundCode& code : codes) {
    // Each row shows the code's format, its text with control characters made visible, and the
    // bounding box's centre and size.
    const CodeBox box = BoundingBox(code);
    codeList_->InsertItem(row, wxString::FromUTF8(code.format));
    codeList_->SetItem(row, 1, wxString::FromUTF8(VisibleControls(code.text)));
    codeList_->SetItem(row, 2,
                       wxString::Format(Tr(kCodePositionFormat), box.CentreX(), box.CentreY(),
                                        box.Width(), box.Height()));
    ++row;
  }
}

void CIMGViewer::OnDecode(wxCommandEvent&) {
  const GreyPicture* picture = SelectedPicture();
  if (!picture) return;
  // When Start refuses, the running decode is left alone and the decode-busy message is shown.
  if (!decodeJob_.Start(*picture)) {
    ShowStatus(Tr(kMsgDecodeBusy));
    return;
  }
  ShowStatus(Tr(kMsgDecoding));
  // The repeating decode timer drives PollDecode until the job has finished and been collected.
  decodeTimer_.Start(kDecodePollMs);
}

void CIMGViewer::PollDecode() {
  // With no job running, the timer stops, and nothing is stored.
  if (!decodeJob_.Running()) {
    decodeTimer_.Stop();
    return;
  }
  if (!decodeJob_.Finished()) return;
  decodeTimer_.Stop();
  const int number = decodeJob_.PictureNumber();
  bool failed = false;
  std::vector<FoundCode> codes = decodeJob_.Collect(&failed);
  const size_t count = codes.size();
  // A picture closed while it was decoded keeps nothing.
  bool open = false;
  // The decoded picture is found by number, because its tab index may have changed while the
  // decode ran.
  for (const auto& picture : pictures_) open = open || picture->Number() == number;
  if (!open) return;
  // Even an empty result is stored, so that ShowCodes can show the no-code line for this picture.
  decoded_[number] = std::move(codes);
  const GreyPicture* selected = SelectedPicture();
  // The list and the drawn codes are refreshed only when the decoded picture is the one on screen.
  if (selected && selected->Number() == number) ShowCodes();
  if (failed) {
    ShowStatus(Tr(kMsgDecoderFailed));
  } else {
    ShowStatus(count == 0 ? Tr(kMsgNoCodeFound)
                          : wxString::Format(Tr(kMsgCodesFound), static_cast<int>(count)));
  }
}

void CIMGViewer::OnZoom(wxCommandEvent& event) {
  const int id = event.GetId();
  // Any id other than the double and 1:1 buttons selects Fit.
  area_->SetZoom(id == kIdZoomDouble   ? PictureZoom::kDouble
                 : id == kIdZoomActual ? PictureZoom::kActual
                                       : PictureZoom::kFit);
}

void CIMGViewer::OnTabDoubleClick(wxMouseEvent& event) {
  const int index = tabs_->HitTest(event.GetPosition());
  // Clicks outside every tab give wxNOT_FOUND and close nothing.
  if (index != wxNOT_FOUND) ClosePicture(index);
}

void CIMGViewer::ClosePicture(int index) {
  // An index with no picture is ignored.
  if (!Picture(index)) return;
  // The codes are dropped by number while the picture is still there to read it. Then the picture
  // and the page at the same index go together, so the two lists stay aligned.
  decoded_.erase(pictures_[static_cast<size_t>(index)]->Number());
  pictures_.erase(pictures_.begin() + index);
  tabs_->DeletePage(static_cast<size_t>(index));
  // When the last picture is closed, the tabs are hidden until AddPicture shows them again.
  if (pictures_.empty()) tabs_->Hide();
  // ShowSelected redraws whatever the notebook now selects, or clears the area when nothing is
  // left.
  ShowSelected();
  Layout();
  ShowStatus(Tr(kMsgCloseSucceed));
}

void CIMGViewer::OnCloseAll(wxCommandEvent&) {
  // Pictures, stored codes and pages are cleared together, so no decode result outlives its
  // picture.
  pictures_.clear();
  decoded_.clear();
  tabs_->DeleteAllPages();
  tabs_->Hide();
  ShowSelected();
  Layout();
  ShowStatus(Tr(kMsgCloseAllSucceed));
}

void CIMGViewer::OnSave(wxCommandEvent&) {
  const int index = tabs_->GetSelection();
  GreyPicture* picture =
      index >= 0 && index < PictureCount() ? pictures_[static_cast<size_t>(index)].get() : nullptr;
  if (!picture) return;
  // The status is set before the dialog, so it reads "saving" while the dialog is open.
  ShowStatus(Tr(kMsgSaving));
  const wxString path = ChooseSaveFile(
      this, {Printf(kDefaultFileNameFormat, picture->Number()), Tr(kPictureFileFilter), "BMP"});
  if (path.empty()) {
    ShowStatus(Tr(kMsgSaveCanceled));
    return;
  }
  std::string error;
  // On failure the picture stays unsaved, and its tab keeps the mark.
  if (!SavePicture(*picture, std::string(path.utf8_str()), &error)) {
    ShowStatus(Tr(kMsgSaveFail) + " " + wxString::FromUTF8(error));
    return;
  }
  // The picture is marked saved before the tab is renamed, so TabName drops the unsaved mark.
  picture->MarkSaved();
  tabs_->SetPageText(static_cast<size_t>(index), TabName(*picture));
  ShowStatus(Tr(kMsgSaveSucceed));
}

}  // namespace tools
