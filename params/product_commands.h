#pragma once

// The stand-alone commands of the "Products" page. Each is one 11-byte text written in one
// write; the device does not answer them.

#include "link/command_transport.h"

namespace params {

enum class ProductCommand {
  CloseProgrammingCode,  // "qxt0006000;"
  OpenProgrammingCode,   // "qxt0006010;"
  SaveUserDefault,       // "qxt0001150;"
  LoadUserDefault,       // "qxt0001160;", then the device must be reconnected
  LoadFactoryDefault,    // "qxt0001000;", then the device must be reconnected
};

const char* ProductCommandText(ProductCommand command);
// The message to show before reconnecting, or nullptr when the command needs no reconnect.
const char* ProductCommandNotice(ProductCommand command);

// true when the whole command went out.
bool SendProductCommand(devlink::CCommandTransport& transport, ProductCommand command,
                        uint32_t token = 0);

}  // namespace params
