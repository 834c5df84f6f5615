/*
 * A value the full list holds is tried alone: 7 with {8,7,6,5} gives {7}.
 */
#include "link/discovery/scan_values.h"

#include <algorithm>

namespace discovery {

std::vector<int> ValuesToTry(int requested, std::span<const int> full) {
  if (std::find(full.begin(), full.end(), requested) != full.end()) return {requested};
  return {full.begin(), full.end()};
}

}  // namespace discovery
