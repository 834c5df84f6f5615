#pragma once

#include <string>
#include <vector>

namespace sim {

// The --control socket: any number of clients, each sending command lines and reading one
// answer line per command ("ok ..." or "error ...").
class ControlChannel {
 public:
  ~ControlChannel();
  bool Start(const std::string& path, std::string* error);
  void Stop();

  // Descriptors to watch for input: the listening socket and every client.
  std::vector<int> Fds() const;
  // Accepts new clients and reads complete lines from the ready descriptor.
  void OnReady(int fd, std::vector<std::pair<int, std::string>>* lines);
  void Reply(int fd, const std::string& text);

 private:
  struct Client {
    int fd;
    std::string pending;
  };
  std::string path_;
  int listenFd_ = -1;
  std::vector<Client> clients_;
};

// Splits complete lines off the front of pending (CR LF or LF).
std::vector<std::string> TakeLines(std::string* pending);

}  // namespace sim
