#pragma once

// The data-pipe library: five calls with a C calling convention. A handle is an opaque non-zero
// 32-bit value; 0 means failure.
//
// This implementation reaches the device through a local stream socket whose path is the
// environment variable XPIPE_SOCKET (default /tmp/xpipe-<uid>.sock); a USB back end can stand
// behind the same calls.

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

// Default socket path used when XPIPE_SOCKET is not set (for the README and the simulator).
const char* xpipe_default_socket_path(void) XPIPE_EXTENSION;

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
