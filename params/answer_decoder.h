#pragma once

// Interpreting answer frames. The answer is read by the query that was sent, never by the
// answer's own first byte; that byte (and the repeated index digits) only tell whether the answer
// belongs to the query at all. A rejected answer changes nothing.

#include <cstdint>
#include <string_view>

#include "params/parameter_store.h"

namespace params {

// payload: the LEN payload bytes after the 4-byte header (byte 0 is not interpreted).
// Returns true when the answer was accepted.
// Whether the answer names the query just sent: byte 0 repeats the query's letter, and the index
// digits of an indexed query come back in bytes 1-2 (bytes 2-3 for the "8" queries). An answer of
// another query is one the device owed earlier: taking it would shift every later setting.
bool AnswerNamesQuery(std::string_view query, const uint8_t* payload, int len);

bool DecodeAnswer(ParameterStore& store, std::string_view query, const uint8_t* payload, int len,
                  bool codeIdReload);

}  // namespace params
