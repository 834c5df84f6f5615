#pragma once

#include <wx/string.h>

namespace forms {

// Status-bar pane ids of the main frame.
inline constexpr int kPaneMessage = 0;
inline constexpr int kPanePage = 59151;
inline constexpr int kPaneConnection = 59152;
inline constexpr int kPaneClock = 59150;

// The main frame's status bar as the pages see it: texts addressed by pane id.
class IStatusPanes {
 public:
  virtual ~IStatusPanes() = default;
  virtual void SetPaneText(int paneId, const wxString& text) = 0;
  virtual wxString PaneText(int paneId) const = 0;
};

}  // namespace forms
