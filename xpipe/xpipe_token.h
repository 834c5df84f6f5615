#pragma once

// How a host proves, over loopback TCP, that it belongs to the user who runs the data-pipe
// server. A loopback port is open to every local user, so the server writes a random token to a
// file in its user's private folder; the first bytes of every connection must be that token, and
// the server answers with the acknowledgement below before any device byte. A connection with a
// wrong or missing token is closed; a host refuses a server that does not acknowledge in time.

#include <cstddef>
#include <string>

namespace xpipe {

// The token: this many lower-case hexadecimal characters (128 random bits), sent as they are.
constexpr size_t kTokenLength = 32;
// The server's answer to a good token.
constexpr char kTokenAck[] = "XPIPE-OK";
constexpr size_t kTokenAckLength = sizeof kTokenAck - 1;
// How long a host waits for the acknowledgement.
constexpr int kHandshakeTimeoutMs = 2000;
// How long the server waits for a connection's token. A host sends it as soon as it is
// connected; the server serves one connection at a time, so a connection that stays silent holds
// up the next host for this long at most, well within that host's own wait above.
constexpr int kTokenWaitMs = 1000;

// The token file of the server on a port, in the private folder: one server, one file.
inline std::string TokenFileName(int port) {
  return "xpipe-" + std::to_string(port) + ".token";
}

// True when text is a well-formed token.
inline bool IsToken(const std::string& text) {
  if (text.size() != kTokenLength) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace xpipe
