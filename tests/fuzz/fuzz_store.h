#pragma once

// The whole configuration of a store in one comparable value, for the harnesses that check that
// a refused input changed nothing.

#include <cstdint>
#include <vector>

#include "params/parameter_store.h"

namespace fuzz {

// Every slot of every block's current copy, a block at a time (the same test as comparing every
// byte, at a fraction of the cost).
inline std::vector<uint32_t> AllSlots(const params::ParameterStore& store) {
  std::vector<uint32_t> slots;
  for (int id = params::kFirstBlock; id <= params::kLastBlock; ++id) {
    const uint32_t* block = store.Block(id);
    slots.insert(slots.end(), block, block + params::BlockSlotCount(id));
  }
  return slots;
}

}  // namespace fuzz
