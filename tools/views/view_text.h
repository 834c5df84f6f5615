#pragma once

#include <string>

#include <wx/string.h>
#include <wx/translation.h>

namespace tools {

// A catalogue text of the tools, translated for the window.
inline wxString Tr(const char* english) {
  return wxGetTranslation(wxString::FromUTF8(english));
}

// Device bytes as the display shows them: one character per byte (Latin-1), with CR LF as the
// control's line break.
wxString DisplayText(const std::string& bytes);

}  // namespace tools
