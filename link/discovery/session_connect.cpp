/*
 * Opens a session's link with a selector attached only for the Open call. On success it sets the
 * session's link kind and passes the interface fields on.
 */
#include "link/discovery/session_connect.h"

namespace discovery {

int ConnectSession(devlink::CDeviceSession& session, devlink::ISettingsSelector& selector,
                   const InterfaceBlockWriter& toInterfaceBlock) {
  devlink::CDeviceLink& link = session.Link();
  if (link.IsOpen()) return 0;
  link.AttachSelector(&selector);
  const int opened = link.Open();
  link.AttachSelector(nullptr);
  if (!opened) return 0;
  const InterfaceLinkFields fields = InterfaceFieldsOf(session);
  session.SetKind(fields.linkKind);
  if (toInterfaceBlock) toInterfaceBlock(fields);
  return 1;
}

}  // namespace discovery
