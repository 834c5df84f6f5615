#pragma once

#include <cstdint>

#include "link/device_session.h"
#include "link/link_kind.h"

namespace devlink {

// What the open link tells the interface block of the parameter model: the link kind always,
// and for a serial connection the line in force.
struct InterfaceLinkFields {
  LinkKind linkKind = kLinkNotConnected;
  bool hasSerialLine = false;
  int32_t baud = 0;
  int32_t dataBits = 0;
  int32_t parity = 0;
  int32_t stopBits = 0;
};

// The fields for what the session's link has open now.
InterfaceLinkFields InterfaceFieldsOf(CDeviceSession& session);

}  // namespace devlink
