/*
 * Builds the interface fields from the session's link: the kind always, and for an RS-232 or
 * emulated COM link also the serial line that the link reports in force.
 */
#include "link/interface_link.h"

namespace devlink {

InterfaceLinkFields InterfaceFieldsOf(CDeviceSession& session) {
  InterfaceLinkFields fields;
  fields.linkKind = session.KindFromLink();
  if (fields.linkKind == kLinkRs232 || fields.linkKind == kLinkUsbComEmulation) {
    const LineInForce line = session.Link().InForce();
    fields.hasSerialLine = true;
    fields.baud = line.baud;
    fields.dataBits = line.dataBits;
    fields.parity = line.parity;
    fields.stopBits = line.stopBits;
  }
  return fields;
}

}  // namespace devlink
