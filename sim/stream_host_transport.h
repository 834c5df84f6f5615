#pragma once

#include "sim/host_transport.h"

namespace sim {

// What the data pipe's transports share once a host is connected: a stream socket to the host,
// read and written without blocking, no serial line. The derived transport accepts the host.
class StreamHostTransport : public HostTransport {
 public:
  int InputFd() const override { return clientFd_; }
  Event ReadInput(std::vector<uint8_t>* bytes) override;
  long Write(const uint8_t* data, size_t count) override;
  LineState Line() const override;
  void HangUp() override;

 protected:
  int clientFd_ = -1;
};

}  // namespace sim
