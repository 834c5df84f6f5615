#include "sim/boot/boot_module.h"

namespace sim::boot {

bool ParseOption(const std::string&, const std::string&, std::string*) {
  return false;
}
bool OptionTakesValue(const std::string&) {
  return false;
}
std::string OptionsHelp() {
  return {};
}
std::unique_ptr<ByteHandler> WrapDevice(std::unique_ptr<ByteHandler> app) {
  return app;
}

}  // namespace sim::boot
