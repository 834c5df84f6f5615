/*
 * Keeps the factory-data switch in one process-wide atomic, so any thread can read it without a
 * lock.
 */
#include "params/factory_mode.h"

#include <atomic>

namespace params {
namespace {
std::atomic<bool> factoryDataMode{false};
}

bool FactoryDataMode() {
  return factoryDataMode.load();
}
void SetFactoryDataMode(bool on) {
  factoryDataMode.store(on);
}

}  // namespace params
