/*
 * Maps each product command to its fixed text and to its reconnect notice, and sends the text
 * through the transport as a single write.
 */
#include "params/product_commands.h"

#include <cstring>

#include "params/messages.h"

namespace params {

const char* ProductCommandText(ProductCommand command) {
  switch (command) {
    case ProductCommand::CloseProgrammingCode:
      return "qxt0006000;";
    case ProductCommand::OpenProgrammingCode:
      return "qxt0006010;";
    case ProductCommand::SaveUserDefault:
      return "qxt0001150;";
    case ProductCommand::LoadUserDefault:
      return "qxt0001160;";
    case ProductCommand::LoadFactoryDefault:
      return "qxt0001000;";
  }
  // This is reached only for a value outside the enumerators, which gets an empty text.
  return "";
}

const char* ProductCommandNotice(ProductCommand command) {
  switch (command) {
    case ProductCommand::LoadUserDefault:
      return msg::kLoadUserDefault;
    case ProductCommand::LoadFactoryDefault:
      return msg::kLoadFactoryDefault;
    default:
      return nullptr;
  }
}

bool SendProductCommand(devlink::CCommandTransport& transport, ProductCommand command,
                        uint32_t token) {
  const char* text = ProductCommandText(command);
  const int size = static_cast<int>(std::strlen(text));
  // Success means the transport reports exactly the text's length as written, so a short or failed
  // write gives false. The token is passed through unchanged.
  return transport.WriteBytes(reinterpret_cast<const uint8_t*>(text), size, token) == size;
}

}  // namespace params
