#pragma once

#include "sim/host_transport.h"

namespace sim {

// The device behind the data-pipe socket that libxpipe_op connects to. One host is served at a
// time; the next is accepted after it disconnects.
class SocketTransport : public HostTransport {
 public:
  explicit SocketTransport(std::string path) : path_(std::move(path)) {}
  ~SocketTransport() override { Stop(); }

  bool Start(std::string* error) override;
  std::string Address() const override { return path_; }
  int InputFd() const override { return clientFd_; }
  // The listening socket is watched only while no host is connected.
  int EventFd() const override { return clientFd_ < 0 ? listenFd_ : -1; }
  Event OnEventReady() override;
  Event ReadInput(std::vector<uint8_t>* bytes) override;
  long Write(const uint8_t* data, size_t count) override;
  LineState Line() const override;
  void HangUp() override;
  void Stop() override;

 private:
  std::string path_;
  int listenFd_ = -1;
  int clientFd_ = -1;
};

}  // namespace sim
