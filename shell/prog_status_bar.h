#pragma once

#include <array>

#include <wx/statusbr.h>

#include "forms/status_panes.h"

class wxGauge;

namespace shell {

// The status bar of the main frame: four panes addressed by id and a progress control that
// covers the message pane while a section is read.
class CProgStatusBar : public wxStatusBar, public forms::IStatusPanes {
 public:
  static constexpr int kProgressId = 1;
  // Pane ids and their shares of the bar's width, in percent.
  static constexpr std::array<int, 4> kPaneIds = {forms::kPaneMessage, forms::kPanePage,
                                                  forms::kPaneConnection, forms::kPaneClock};
  static constexpr std::array<int, 4> kPanePercent = {28, 25, 32, 15};

  explicit CProgStatusBar(wxWindow* parent);

  void SetPaneText(int paneId, const wxString& text) override;
  wxString PaneText(int paneId) const override;
  // 1..100 shows the progress control at that position; 0 hides it.
  void ShowProgress(int percent);
  bool ProgressShown() const;
  int ProgressValue() const;

  // Widths of the panes for a bar of the given client width.
  static std::array<int, 4> PaneWidths(int clientWidth);

 private:
  int IndexOf(int paneId) const;
  void OnSize(wxSizeEvent& event);
  void PlaceProgress();

  wxGauge* progress_ = nullptr;
};

}  // namespace shell
