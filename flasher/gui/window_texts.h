#pragma once

#include <string>

// The captions of Burnwell's windows, each with its Chinese twin. The messages of the guidance,
// the progress and the results live with the flasher core (flasher/messages.h).
namespace flasher::gui {

// Caption of a control of the main window; nullptr for an id without a caption of its own.
const char* ControlCaption(int id, bool chinese);

// "vKit: Burnwell (ver2.3 Release <build date>)".
std::string WindowTitle();

// The firmware open dialog.
extern const char* const kOpenDialogTitle;
extern const char* const kOpenDialogFilter;
extern const char* const kOpenDialogInformationLabel;
extern const char* const kOpenDialogProductsLabel;
extern const char* const kOpenDialogAll;
// What the file list shows after "All": every file, whatever its ending.
extern const char* const kOpenDialogAllFilter;

// The About box.
const char* AboutItemCaption(bool chinese);
std::string AboutText(bool chinese);

// Line ends as a GTK text control shows them (CR LF and lone CR become LF).
std::string PanelText(const std::string& text);

}  // namespace flasher::gui
