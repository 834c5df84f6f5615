#pragma once

#include <cstdint>
#include <functional>

#include "link/device_session.h"
#include "link/link_kind.h"
#include "link/settings_selector.h"

namespace discovery {

// What the connect hands to the interface block of the parameter model: the link kind always,
// and for a serial connection the line in force, in the block's order after the kind.
struct InterfaceLinkFields {
  devlink::LinkKind linkKind = devlink::kLinkNotConnected;
  bool hasSerialLine = false;
  int32_t baud = 0;
  int32_t dataBits = 0;
  int32_t parity = 0;
  int32_t stopBits = 0;
};

using InterfaceBlockWriter = std::function<void(const InterfaceLinkFields&)>;

// The interactive connect of a session: the selector (the Device Selection dialog) chooses the
// settings and the link opens them. On success the session's link kind is set and the interface
// block writer (if given) receives it. Returns 1 on success; 0 when the link was already open
// (nothing is shown), the user cancelled or nothing opened. The selector is detached on return.
int ConnectSession(devlink::CDeviceSession& session, devlink::ISettingsSelector& selector,
                   const InterfaceBlockWriter& toInterfaceBlock = {});

// The fields the interface block receives for what the session's link has open now.
InterfaceLinkFields InterfaceFieldsOf(devlink::CDeviceSession& session);

}  // namespace discovery
