#pragma once

#include <cstdint>
#include <string>

#include "sim/stream_host_transport.h"

namespace sim {

// The device behind the data pipe on a loopback TCP port, where libxpipe_op connects when
// XPIPE_ADDRESS names the port (and on Windows). Any local user can reach a loopback port, so the
// device first writes a random token to its user's private token file; a connection is a host
// only once its first bytes are that token, and is answered with the acknowledgement then. A
// wrong token, none within the time-out, or a hang-up closes the connection. One host at a time;
// the next is accepted after it disconnects.
class TcpTransport : public StreamHostTransport {
 public:
  // address: HOST:PORT on a loopback address; port 0 picks a free one (see Address()).
  explicit TcpTransport(std::string address) : requested_(std::move(address)) {}
  ~TcpTransport() override { Stop(); }

  bool Start(std::string* error) override;
  // 127.0.0.1:PORT with the port actually listened on.
  std::string Address() const override { return address_; }
  const std::string& TokenPath() const { return tokenPath_; }
  // The listening socket while no one is connected, the connection while it proves itself.
  int EventFd() const override;
  Event OnEventReady() override;
  void OnTurn() override;
  void Stop() override;

 private:
  Event TakeTokenBytes();
  void DropCandidate();

  std::string requested_;
  std::string address_;
  std::string token_;
  std::string tokenPath_;
  int listenFd_ = -1;
  int candidateFd_ = -1;       // connected, token not yet complete
  std::string candidateSent_;  // the token bytes received so far
  uint64_t candidateDeadlineMs_ = 0;
};

// True when text names a TCP address (HOST:PORT) rather than a socket path.
bool IsTcpAddress(const std::string& text);

}  // namespace sim
