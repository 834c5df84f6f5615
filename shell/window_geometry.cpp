/*
 * Keeps a frame's normal rectangle and maximised flag as one text line between starts. Loading
 * parses five integers and rejects extra text, a side outside 100..32767 or a flag other than 0 or
 * 1; saving writes the same line through an atomic file write. KeepWindowGeometry applies the
 * saved geometry only when its title-bar point lies on a display, then updates a shared rectangle
 * on size and move events and saves it when the frame closes.
 */
#include "shell/window_geometry.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <wx/display.h>
#include <wx/frame.h>

#include "platform/files.h"

namespace shell {
namespace {

constexpr int kMinSide = 100;
constexpr int kMaxSide = 32767;

// A point of the title bar: where a person grabs the window to move it.
wxPoint TitleBarPoint(const wxRect& rect) {
  return {rect.x + rect.width / 2, rect.y + 10};
}

}  // namespace

std::optional<WindowGeometry> LoadWindowGeometry(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (path.empty() || !platform::ReadWholeFile(path, &bytes, nullptr, 256)) return std::nullopt;
  const std::string text(bytes.begin(), bytes.end());
  WindowGeometry geometry;
  int maximized = 0;
  char extra = 0;
  // The trailing %c turns any non-blank text after the five numbers into a sixth match: "10 20 800
  // 600 1" scans 5 and loads, "10 20 800 600 1 x" scans 6 and is rejected.
  if (std::sscanf(text.c_str(), "%d %d %d %d %d %c", &geometry.rect.x, &geometry.rect.y,
                  &geometry.rect.width, &geometry.rect.height, &maximized, &extra) != 5) {
    return std::nullopt;
  }
  if (geometry.rect.width < kMinSide || geometry.rect.height < kMinSide ||
      geometry.rect.width > kMaxSide || geometry.rect.height > kMaxSide ||
      (maximized != 0 && maximized != 1)) {
    return std::nullopt;
  }
  geometry.maximized = maximized == 1;
  return geometry;
}

bool SaveWindowGeometry(const std::string& path, const WindowGeometry& geometry) {
  if (path.empty()) return false;
  char line[96];
  std::snprintf(line, sizeof line, "%d %d %d %d %d\n", geometry.rect.x, geometry.rect.y,
                geometry.rect.width, geometry.rect.height, geometry.maximized ? 1 : 0);
  return platform::WriteFileAtomic(path, std::string(line));
}

void KeepWindowGeometry(wxFrame* frame, const std::string& path) {
  const std::optional<WindowGeometry> saved = LoadWindowGeometry(path);
  const bool onDisplay =
      saved && wxDisplay::GetFromPoint(TitleBarPoint(saved->rect)) != wxNOT_FOUND;
  // The rectangle is shared by the three handlers, so the close handler saves the last one seen
  // while the window was in its normal state.
  auto normal = std::make_shared<wxRect>(onDisplay ? saved->rect : frame->GetRect());
  frame->SetSize(*normal);
  // A first start, or a saved position off every display, ends maximised.
  if (!onDisplay || saved->maximized) frame->Maximize();

  auto track = [frame, normal](wxEvent& event) {
    event.Skip();
    if (!frame->IsMaximized() && !frame->IsIconized() && !frame->IsFullScreen()) {
      *normal = frame->GetRect();
    }
  };
  frame->Bind(wxEVT_SIZE, track);
  frame->Bind(wxEVT_MOVE, track);
  frame->Bind(wxEVT_CLOSE_WINDOW, [frame, normal, path](wxCloseEvent& event) {
    event.Skip();
    if (!frame->IsMaximized() && !frame->IsIconized()) *normal = frame->GetRect();
    SaveWindowGeometry(path, {*normal, frame->IsMaximized()});
  });
}

}  // namespace shell
