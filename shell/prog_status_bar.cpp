/*
 * Lays out a four-pane status bar with a gauge laid over the first pane. The constructor creates
 * the hidden gauge and binds the size handler. Each resize turns kPanePercent into pixel widths
 * through PaneWidths, hands them to wxStatusBar and moves the gauge onto field 0. Panes are
 * addressed by id, mapped to a field index through kPaneIds; an unknown id is ignored on write and
 * reads back as empty text.
 */
#include "shell/prog_status_bar.h"

#include <algorithm>

#include <wx/gauge.h>

namespace shell {

CProgStatusBar::CProgStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY) {
  SetFieldsCount(static_cast<int>(kPaneIds.size()));
  progress_ = new wxGauge(this, kProgressId, 100);
  progress_->Hide();
  Bind(wxEVT_SIZE, &CProgStatusBar::OnSize, this);
}

// Widths truncate and are capped by what is left: 399 pixels give 111, 99, 127 and 59, and the 3
// pixels over stay unassigned. A negative width gives 0 to every pane.
std::array<int, 4> CProgStatusBar::PaneWidths(int clientWidth) {
  std::array<int, 4> widths{};
  int left = std::max(clientWidth, 0);
  for (size_t i = 0; i < widths.size(); ++i) {
    int width = clientWidth * kPanePercent[i] / 100;
    width = std::min(width, left);
    if (width < 1) width = 0;
    widths[i] = width;
    left -= width;
  }
  return widths;
}

int CProgStatusBar::IndexOf(int paneId) const {
  for (size_t i = 0; i < kPaneIds.size(); ++i)
    if (kPaneIds[i] == paneId) return static_cast<int>(i);
  return -1;
}

void CProgStatusBar::SetPaneText(int paneId, const wxString& text) {
  const int index = IndexOf(paneId);
  if (index >= 0) SetStatusText(text, index);
}

wxString CProgStatusBar::PaneText(int paneId) const {
  const int index = IndexOf(paneId);
  return index >= 0 ? GetStatusText(index) : wxString();
}

void CProgStatusBar::OnSize(wxSizeEvent& event) {
  event.Skip();
  const auto widths = PaneWidths(GetClientSize().x);
  SetStatusWidths(static_cast<int>(widths.size()), widths.data());
  PlaceProgress();
}

void CProgStatusBar::PlaceProgress() {
  wxRect rect;
  if (GetFieldRect(0, rect)) progress_->SetSize(rect);
}

// A negative percent still shows the gauge, clamped to 0; only exactly 0 hides it.
void CProgStatusBar::ShowProgress(int percent) {
  if (percent != 0) {
    PlaceProgress();
    progress_->SetValue(std::clamp(percent, 0, 100));
    SetStatusText(wxString(), 0);
    progress_->Show();
  } else {
    progress_->Hide();
  }
}

bool CProgStatusBar::ProgressShown() const {
  return progress_->IsShown();
}
int CProgStatusBar::ProgressValue() const {
  return progress_->GetValue();
}

}  // namespace shell
