#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A device played by the test on the master side of a pseudo-terminal, put on a COM number
// through a private VELCON_COM_DIR. Its reaction runs on its own thread for every chunk read.
class PtyPeer {
 public:
  using Reaction = std::function<void(PtyPeer&, const std::vector<uint8_t>&)>;

  PtyPeer(const std::filesystem::path& comDir, int number, Reaction reaction = nullptr)
      : reaction_(std::move(reaction)) {
    int slave = -1;
    char name[256];
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
    // Kept open so that the master does not report a hang-up while no host has the port.
    slave_ = slave;
    link_ = comDir / ("com" + std::to_string(number));
    std::filesystem::remove(link_);
    std::filesystem::create_symlink(name, link_);
    slavePath_ = name;
    ::pipe(stop_);
    thread_ = std::thread([this] { Run(); });
  }
  ~PtyPeer() { HangUp(); }

  bool Ok() const { return !slavePath_.empty(); }
  const std::string& SlavePath() const { return slavePath_; }

  void Send(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (master_ >= 0) (void)!::write(master_, bytes.data(), bytes.size());
  }
  // The device unplugs: the master closes and its link stays behind, dangling.
  void HangUp() {
    if (thread_.joinable()) {
      (void)!::write(stop_[1], "x", 1);
      if (thread_.get_id() != std::this_thread::get_id())
        thread_.join();
      else
        thread_.detach();
    }
    std::lock_guard<std::mutex> guard(mutex_);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
    for (int& fd : stop_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
  // Closes the master from the peer's own thread (inside a reaction).
  void HangUpFromReaction() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  std::vector<uint8_t> Received() {
    std::lock_guard<std::mutex> guard(mutex_);
    return received_;
  }
  // The baud rate the host set, as the master sees it.
  int HostBaud() {
    std::lock_guard<std::mutex> guard(mutex_);
    termios tio{};
    if (master_ < 0 || ::tcgetattr(master_, &tio) != 0) return 0;
    const speed_t speed = ::cfgetospeed(&tio);
    switch (speed) {
      case B9600:
        return 9600;
      case B19200:
        return 19200;
      case B115200:
        return 115200;
      default:
        return -1;
    }
  }

 private:
  void Run() {
    for (;;) {
      int master;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        master = master_;
      }
      if (master < 0) return;
      pollfd fds[2] = {{master, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, 10000) <= 0) continue;
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      uint8_t buf[4096];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) continue;
      std::vector<uint8_t> chunk(buf, buf + n);
      {
        std::lock_guard<std::mutex> guard(mutex_);
        received_.insert(received_.end(), chunk.begin(), chunk.end());
      }
      if (reaction_) reaction_(*this, chunk);
    }
  }

  int master_ = -1;
  int slave_ = -1;
  int stop_[2] = {-1, -1};
  std::string slavePath_;
  std::filesystem::path link_;
  std::mutex mutex_;
  std::vector<uint8_t> received_;
  Reaction reaction_;
  std::thread thread_;
};

// Answers '?' with '!'.
inline void AnswerProbe(PtyPeer& peer, const std::vector<uint8_t>& chunk) {
  for (uint8_t b : chunk) {
    if (b == '?') peer.Send({'!'});
  }
}

}  // namespace testsupport
