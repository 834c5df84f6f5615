#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/byte_handler.h"

namespace sim {

// How the host reaches the simulated device: a pseudo-terminal or the data-pipe socket.
class HostTransport {
 public:
  enum class Event { kNone, kHostArrived, kHostLeft };

  virtual ~HostTransport() = default;
  virtual bool Start(std::string* error) = 0;
  // What the host opens: the pty's slave device or the socket path.
  virtual std::string Address() const = 0;
  // Descriptor carrying the host's bytes; -1 while no host is there.
  virtual int InputFd() const = 0;
  // Descriptor announcing hosts coming and going; -1 when there is none to watch.
  virtual int EventFd() const = 0;
  virtual Event OnEventReady() = 0;
  // Reads what the host sent. kHostLeft when the host has gone.
  virtual Event ReadInput(std::vector<uint8_t>* bytes) = 0;
  // Writes without blocking; returns how many bytes were taken, negative when the host has gone.
  virtual long Write(const uint8_t* data, size_t count) = 0;
  virtual LineState Line() const = 0;
  // Drops the host as an unplugged device would; the transport then waits for the next one.
  virtual void HangUp() = 0;
  // Throws away what the host has not read yet (a new host must not see old answers).
  virtual void DiscardUnread() {}
  // Bytes written that the host has not read yet, where that can be known (else 0).
  virtual size_t UnreadByHost() const { return 0; }
  // Called on every turn of the serving loop (at least every 10 ms).
  virtual void OnTurn() {}
  virtual void Stop() = 0;
};

}  // namespace sim
