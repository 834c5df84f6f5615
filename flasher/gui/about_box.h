#pragma once

class wxWindow;

namespace flasher::gui {

// Burnwell's About box: the title with its version and build date.
void ShowAboutBox(wxWindow* parent, bool chinese);

}  // namespace flasher::gui
