#pragma once

#include "sim/host_transport.h"

namespace sim {

// The device on a pseudo-terminal. The host opens the slave side like a serial port. The
// simulator keeps a slave descriptor of its own open, so the pty survives the host closing and
// reopening it, and watches the slave with inotify to see hosts come and go.
class PtyTransport : public HostTransport {
 public:
  // linkPath: optional symbolic link to the slave device (DIR/com<N> for VELCON_COM_DIR).
  explicit PtyTransport(std::string linkPath) : linkPath_(std::move(linkPath)) {}
  ~PtyTransport() override { Stop(); }

  bool Start(std::string* error) override;
  std::string Address() const override { return slavePath_; }
  int InputFd() const override { return masterFd_; }
  int EventFd() const override { return inotifyFd_; }
  Event OnEventReady() override;
  Event ReadInput(std::vector<uint8_t>* bytes) override;
  long Write(const uint8_t* data, size_t count) override;
  LineState Line() const override;
  void HangUp() override;
  void DiscardUnread() override;
  size_t UnreadByHost() const override;
  void OnTurn() override;
  void Stop() override;

 private:
  bool Open(std::string* error);
  void CloseAll();
  bool PlaceLink(std::string* error);

  std::string linkPath_;
  std::string slavePath_;
  int masterFd_ = -1;
  int ownSlaveFd_ = -1;
  int inotifyFd_ = -1;
  bool linkPlaced_ = false;
};

}  // namespace sim
