#pragma once

#include <sys/types.h>

#include <string>

namespace sim {

// A non-blocking local stream socket listening at path, made so that the path never names a
// socket that does not listen yet: it is bound under a temporary name, set listening, then
// renamed into place. A host that waits for the path to appear and connects at once is never
// refused. A socket left at path by an earlier run is replaced; any other file is not touched.
// createMask is the umask in force while the socket file is created (its mode bits).
// Returns the descriptor, or -1 with *error set.
int ListenOnPath(const std::string& path, int backlog, mode_t createMask, std::string* error);

}  // namespace sim
