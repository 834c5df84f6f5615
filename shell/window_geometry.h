#pragma once

#include <optional>
#include <string>

#include <wx/gdicmn.h>

class wxFrame;

namespace shell {

// Velcon's window position and size, kept between starts in its state folder.
inline constexpr const char* kWindowGeometryFile = "window-geometry.txt";

struct WindowGeometry {
  wxRect rect;  // the window's normal (not maximised) position and size
  bool maximized = false;
};

// The file holds one line "x y width height maximized". Nothing for a missing or malformed
// file, or a size no window has.
std::optional<WindowGeometry> LoadWindowGeometry(const std::string& path);
bool SaveWindowGeometry(const std::string& path, const WindowGeometry& geometry);

// At start, gives the frame the geometry remembered in path when its title bar lies on a display;
// otherwise (the first start) the frame keeps its own size, which fits the widest page, and is
// maximised. From then on follows the frame's normal geometry as it moves and changes size, and
// writes it to path when the frame closes.
void KeepWindowGeometry(wxFrame* frame, const std::string& path);

}  // namespace shell
