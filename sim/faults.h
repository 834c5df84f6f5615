#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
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
  // Faults of the answers to single queries, named by query text ("A02", "7", ...):
  std::set<std::string> strayBefore;  // five bytes nobody asked for go out before the answer
  std::set<std::string> overlong;     // the answer announces LEN 513 and sends that many bytes
  std::set<std::string> mute;         // the query goes unanswered
  // Setting codes whose digits begin with one of these are acknowledged in their batch but not
  // stored (a device that loses a setting).
  std::set<std::string> forget;
};

// The LEN an over-long answer announces, one more than any answer may have.
inline constexpr size_t kOverlongAnswerLen = 513;
// The stray bytes sent before the answer of a query named in strayBefore.
inline constexpr char kStrayBytes[] = "\x15junk";

// Applies one "--fault" value ("silent", "garbage", "truncate", "corrupt", "nak", "hangup:N",
// "delay:MS", "stray:QUERY", "overlong:QUERY", "mute:QUERY", "forget:DIGITS", or "none" to clear
// them all). Returns false with *error set for a bad value.
bool ApplyFaultOption(const std::string& value, FaultSettings* faults, std::string* error);

}  // namespace sim
