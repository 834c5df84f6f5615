#pragma once

#include <cstdint>
#include <functional>

#include "link/device_session.h"
#include "link/interface_link.h"
#include "link/link_kind.h"
#include "link/settings_selector.h"

namespace discovery {

// What the connect hands to the interface block of the parameter model.
using devlink::InterfaceFieldsOf;
using devlink::InterfaceLinkFields;

using InterfaceBlockWriter = std::function<void(const InterfaceLinkFields&)>;

// The interactive connect of a session: the selector (the Device Selection dialog) chooses the
// settings and the link opens them. On success the session's link kind is set and the interface
// block writer (if given) receives it. Returns 1 on success; 0 when the link was already open
// (nothing is shown), the user cancelled or nothing opened. The selector is detached on return.
int ConnectSession(devlink::CDeviceSession& session, devlink::ISettingsSelector& selector,
                   const InterfaceBlockWriter& toInterfaceBlock = {});

}  // namespace discovery
