#pragma once

#include "forms/config_form_view.h"

namespace devlink {
class CCommandTransport;
}

namespace tools {

// Puts the "Imager" and "Scanner I/O" pages into the main view's tree, talking to the device
// through transport (the session's, which outlives the pages).
void AddToolPages(forms::ViewHooks* hooks, devlink::CCommandTransport* transport);

}  // namespace tools
