#pragma once

#include "sim/stream_host_transport.h"

namespace sim {

// The device behind the data-pipe socket that libxpipe_op connects to. One host is served at a
// time; the next is accepted after it disconnects.
class SocketTransport : public StreamHostTransport {
 public:
  explicit SocketTransport(std::string path) : path_(std::move(path)) {}
  ~SocketTransport() override { Stop(); }

  bool Start(std::string* error) override;
  std::string Address() const override { return path_; }
  // The listening socket is watched only while no host is connected.
  int EventFd() const override { return clientFd_ < 0 ? listenFd_ : -1; }
  Event OnEventReady() override;
  void Stop() override;

 private:
  std::string path_;
  int listenFd_ = -1;
};

}  // namespace sim
