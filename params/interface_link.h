#pragma once

#include "link/interface_link.h"
#include "params/parameter_store.h"

namespace params {

// Records in the interface block the connection the link has open: the link kind as the
// interface type and, for a serial line, the line in force as its baud rate, data bits, parity
// and stop bits. Only the current copy changes.
void ApplyInterfaceLink(ParameterStore& store, const devlink::InterfaceLinkFields& fields);

}  // namespace params
