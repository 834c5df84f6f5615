/*
 * Device bytes become text one Latin-1 character per byte, with CR LF turned into LF.
 */
#include "tools/views/view_text.h"

#include <wx/translation.h>

namespace tools {

wxString DisplayText(const std::string& bytes) {
  wxString text(bytes.data(), wxConvISO8859_1, bytes.size());
  text.Replace("\r\n", "\n");
  return text;
}

}  // namespace tools
