#pragma once

#include <cstdint>
#include <string>

namespace sim {

// Misbehaviour the simulated device can be told to show (--fault, or "fault" on the control
// channel). Several can be combined.
struct FaultSettings {
  bool silent = false;    // answers nothing at all
  bool garbage = false;   // every answer replaced by bytes of the same length that mean nothing
  bool truncate = false;  // every answer cut to half its length
  bool corrupt = false;   // the last byte of every answer inverted (bad checksum, wrong ACK)
  bool nak = false;       // set batches and framed sets refused with NAK, nothing applied
  int hangupAfter = -1;   // drop the connection once this many bytes have gone out (once)
  int delayMs = 0;        // every answer held back this long
};

// Applies one "--fault" value ("silent", "garbage", "truncate", "corrupt", "nak", "hangup:N",
// "delay:MS", or "none" to clear them all). Returns false with *error set for a bad value.
bool ApplyFaultOption(const std::string& value, FaultSettings* faults, std::string* error);

}  // namespace sim
