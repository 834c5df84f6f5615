#pragma once

namespace devlink {

// Outcome of blocking until a channel has input.
enum class WaitResult {
  kReady,    // a read will bring bytes (or report the end)
  kTimeout,  // nothing arrived in the time given
  kGone,     // the device hung up or the channel is closed: no byte will ever come
};

}  // namespace devlink
