#pragma once

// The data-pipe library: five calls with a C calling convention. A handle is an opaque non-zero
// 32-bit value; 0 means failure.
//
// This implementation reaches the device through a local stream socket whose path is the
// environment variable XPIPE_SOCKET, by default xpipe.sock in a folder only its user may use:
// $XDG_RUNTIME_DIR, or without it ${TMPDIR:-/tmp}/xpipe-<uid>/, which the library creates with
// mode 0700. Whoever serves the socket speaks for the scanner (configuration, serial numbers,
// firmware), so the library refuses a default folder that another user owns or others may write
// to, and refuses any socket served by another user than the caller (root excepted). A USB back
// end can stand behind the same calls.

#include <stdint.h>
#include <time.h>

// The wait call below is this library's own addition. A program must still load and work beside
// a library that offers only the five calls, so callers see it as a weak symbol (null when absent)
// and go through xpipe_wait_or_poll().
#if defined(XPIPE_BUILDING_LIBRARY)
#define XPIPE_EXTENSION
#else
#define XPIPE_EXTENSION __attribute__((weak))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Arguments are four zeros. Returns a handle, 0 on failure.
int32_t open_xpipe_ex(int32_t a, int32_t b, int32_t c, int32_t d);
// 2 ready; 1 or -1 failed or gone; 0 not ready yet.
int32_t get_xpipe_state_ex(int32_t handle);
// Bytes written; negative on error.
int32_t write_xpipe_ex(const void* buffer, int32_t count, int32_t handle);
// Bytes read, 0 when none; negative on error or when the device has gone.
// waitMs: how long the call may wait for the first byte (0: do not wait); flags: unused.
int32_t read_xpipe_ex(void* buffer, int32_t capacity, int32_t handle, int32_t waitMs,
                      int32_t flags);
// 0 closed; non-zero not closed yet.
int32_t close_xpipe_ex(int32_t handle);

// Extension of this implementation: blocks until input is there or timeoutMs passes.
// Returns 1 when input (or a hang-up) is pending, 0 on time-out, negative for a bad handle.
int32_t wait_xpipe_ex(int32_t handle, int32_t timeoutMs) XPIPE_EXTENSION;

// Default socket path used when XPIPE_SOCKET is not set (for the README and the simulator);
// the text stays valid until the calling thread's next call.
const char* xpipe_default_socket_path(void) XPIPE_EXTENSION;

// The socket path in force: XPIPE_SOCKET when set, else the default with its folder made ready
// (created mode 0700 when missing). Null when the default folder is refused; xpipe_refusal_ex
// then says why. Valid as long as the environment and the thread's next call leave it.
const char* xpipe_socket_path_ex(void) XPIPE_EXTENSION;

// Why the last open of this process was refused for safety (a default folder that is not
// private, or a socket served by another user), copied NUL-terminated into buffer. Returns the
// length, 0 when the last open was not refused (it succeeded or found no device).
int32_t xpipe_refusal_ex(char* buffer, int32_t capacity) XPIPE_EXTENSION;

#if !defined(XPIPE_BUILDING_LIBRARY)
// Waits for input with the extension when the library has it. Without it, pauses for at most
// 5 ms and answers 1 ("look"), so the caller's read decides and its own deadline bounds the loop.
static inline int32_t xpipe_wait_or_poll(int32_t handle, int32_t timeoutMs) {
  if (wait_xpipe_ex) return wait_xpipe_ex(handle, timeoutMs);
  if (timeoutMs > 0) {
    struct timespec pause = {0, (long)(timeoutMs < 5 ? timeoutMs : 5) * 1000000L};
    nanosleep(&pause, NULL);
  }
  return 1;
}
#endif

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus) && !defined(XPIPE_BUILDING_LIBRARY)
#include <string>

// Why the last open was refused for safety; empty when it was not, or when the library cannot
// say (it lacks the extension).
inline std::string XpipeRefusal() {
  if (!xpipe_refusal_ex) return {};
  char why[512];
  return xpipe_refusal_ex(why, sizeof why) > 0 ? std::string(why) : std::string();
}
#endif
