/*
 * Registers factories that create a new Imager or console page on each call, and each page gets
 * the same transport pointer.
 */
#include "tools/views/tool_page_views.h"

#include "tools/views/cmd_line_viewer.h"
#include "tools/views/img_viewer.h"

namespace tools {

void AddToolPages(forms::ViewHooks* hooks, devlink::CCommandTransport* transport) {
  hooks->imagerPage = [transport] { return new CIMGViewer(transport); };
  hooks->consolePage = [transport] { return new CCmdLineViewer(transport); };
}

}  // namespace tools
