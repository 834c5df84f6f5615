#include "sim/set_codes.h"

namespace sim {

BatchResult ApplySetBatch(const std::string&, DeviceState*) {
  BatchResult r;
  r.error = "setting codes not understood yet";
  return r;
}

}  // namespace sim
