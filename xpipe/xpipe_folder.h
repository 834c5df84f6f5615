#pragma once

// Where the data-pipe library keeps what only its user may see: the local socket (where the
// system has them) and the servers' token files. The folder must be the user's own and closed to
// others, or another user could have placed a socket or a token of their own there.

#include <string>

namespace xpipe {

// The private folder as the environment names it, not yet checked or created.
std::string DefaultPrivateFolder();

// Makes the private folder ready (created, closed to others, when missing) and checks it: "" with
// *folder set when it may be used, else why it is refused.
std::string PreparePrivateFolder(std::string* folder);

// name inside folder, with the system's separator.
std::string PathInFolder(const std::string& folder, const std::string& name);

// Reads a token file that may be trusted: a plain file of the user's own that no one else may
// read or write (the folder's protection is relied on where the system has no file modes). ""
// with its first line in *text, else why it cannot be used (a missing file included).
std::string ReadPrivateFile(const std::string& path, std::string* text);

// The loopback TCP address used when XPIPE_ADDRESS is not set; empty where a local socket is the
// default.
std::string DefaultTcpAddress();

}  // namespace xpipe
