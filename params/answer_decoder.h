#pragma once

// Interpreting answer frames. The answer is read by the query that was sent, never by the
// answer's own first byte. A rejected answer changes nothing.

#include <cstdint>
#include <string_view>

#include "params/parameter_store.h"

namespace params {

// payload: the LEN payload bytes after the 4-byte header (byte 0 is not interpreted).
// Returns true when the answer was accepted.
bool DecodeAnswer(ParameterStore& store, std::string_view query, const uint8_t* payload, int len,
                  bool codeIdReload);

}  // namespace params
