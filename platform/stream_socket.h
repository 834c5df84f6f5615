#pragma once

// Connected stream sockets for the data-pipe library: a local socket or a loopback TCP port,
// non-blocking, waited on in the operating system. No system type crosses this seam: a socket is
// an opaque value that only these functions take.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using StreamSocket = intptr_t;
constexpr StreamSocket kNoSocket = -1;

// Connects to the local (Unix-domain) socket at path. kNoSocket with *error when it cannot, or
// when the system offers no local sockets.
StreamSocket ConnectLocalSocket(const std::string& path, std::string* error);

// Connects to port on a loopback address given as text: an IPv4 address in 127.0.0.0/8,
// "localhost" or "::1". Any other address is refused (nothing leaves the machine).
StreamSocket ConnectLoopbackTcp(const std::string& host, int port, std::string* error);

// The peer of a local socket runs as the caller or as root: "" then, else why not. what names the
// socket in the message.
std::string CheckLocalPeerIsUser(StreamSocket socket, const std::string& what);

// Sends every byte, waiting for room at most timeoutMs each time the socket is full. The count
// sent, or -1 when the socket broke or stayed full.
long SendAll(StreamSocket socket, const void* data, size_t count, int timeoutMs);

// Takes what has arrived, without waiting: the byte count, 0 when nothing is there, -1 when the
// peer has closed (after its data was taken) or the socket broke.
long ReceiveAvailable(StreamSocket socket, void* buffer, size_t capacity);

// Blocks until input or a hang-up is pending, or timeoutMs passes (<= 0 only looks). 1 pending,
// 0 time-out, -1 error.
int WaitSocketReadable(StreamSocket socket, int timeoutMs);

// The peer has hung up (or the socket broke) and no data is left to read.
bool SocketGone(StreamSocket socket);

void CloseSocket(StreamSocket socket);

}  // namespace platform
