#pragma once

// The data-pipe library: five calls with the system's standard calling convention. A handle is
// an opaque non-zero 32-bit value; 0 means failure.
//
// This implementation reaches the device through a stream socket: a loopback TCP port when the
// environment variable XPIPE_ADDRESS names one (HOST:PORT, HOST a loopback address) and on
// Windows always (XPIPE_DEFAULT_WINDOWS_ADDRESS without the variable); otherwise a local socket
// whose path is XPIPE_SOCKET, by default xpipe.sock in a folder only its user may use:
// $XDG_RUNTIME_DIR, or without it ${TMPDIR:-/tmp}/xpipe-<uid>/, which the library creates with
// mode 0700. Whoever serves the socket speaks for the scanner (configuration, serial numbers,
// firmware), so the library refuses a default folder that another user owns or others may write
// to, and refuses any local socket served by another user than the caller (root excepted). A TCP
// server proves the same with the token of xpipe_token.h, kept in that private folder (on Windows
// the user's local application data). A USB back end can stand behind the same calls.

#include <stdint.h>
#include <time.h>

#define XPIPE_DEFAULT_WINDOWS_ADDRESS "127.0.0.1:47017"

#if defined(_WIN32)
#define XPIPE_CALL __stdcall
#if defined(XPIPE_BUILDING_LIBRARY)
#define XPIPE_API __declspec(dllexport)
#else
#define XPIPE_API __declspec(dllimport)
#endif
// Windows has no weak imports: programs name the extensions below at load time, so they need
// this library (or one that offers them too).
#define XPIPE_EXTENSION
#define XPIPE_HAS(function) 1
#else
#define XPIPE_CALL
#define XPIPE_API
// The extensions below are this library's own additions. A program must still load and work
// beside a library that offers only the five calls, so callers see them as weak symbols (null
// when absent), test them with XPIPE_HAS and wait through xpipe_wait_or_poll().
#if defined(XPIPE_BUILDING_LIBRARY)
#define XPIPE_EXTENSION
#else
#define XPIPE_EXTENSION __attribute__((weak))
#endif
#define XPIPE_HAS(function) ((function) != NULL)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Arguments are four zeros. Returns a handle, 0 on failure.
XPIPE_API int32_t XPIPE_CALL open_xpipe_ex(int32_t a, int32_t b, int32_t c, int32_t d);
// 2 ready; 1 or -1 failed or gone; 0 not ready yet.
XPIPE_API int32_t XPIPE_CALL get_xpipe_state_ex(int32_t handle);
// Bytes written; negative on error.
XPIPE_API int32_t XPIPE_CALL write_xpipe_ex(const void* buffer, int32_t count, int32_t handle);
// Bytes read, 0 when none; negative on error or when the device has gone.
// waitMs: how long the call may wait for the first byte (0: do not wait); flags: unused.
XPIPE_API int32_t XPIPE_CALL read_xpipe_ex(void* buffer, int32_t capacity, int32_t handle,
                                           int32_t waitMs, int32_t flags);
// 0 closed; non-zero not closed yet.
XPIPE_API int32_t XPIPE_CALL close_xpipe_ex(int32_t handle);

// Extension of this implementation: blocks until input is there or timeoutMs passes.
// Returns 1 when input (or a hang-up) is pending, 0 on time-out, negative for a bad handle.
XPIPE_API int32_t XPIPE_CALL wait_xpipe_ex(int32_t handle, int32_t timeoutMs) XPIPE_EXTENSION;

// Default socket path used when XPIPE_SOCKET is not set (for the README and the simulator);
// the text stays valid until the calling thread's next call.
XPIPE_API const char* XPIPE_CALL xpipe_default_socket_path(void) XPIPE_EXTENSION;

// The socket path in force: XPIPE_SOCKET when set, else the default with its folder made ready
// (created mode 0700 when missing). Null when the default folder is refused; xpipe_refusal_ex
// then says why. Valid as long as the environment and the thread's next call leave it.
XPIPE_API const char* XPIPE_CALL xpipe_socket_path_ex(void) XPIPE_EXTENSION;

// The loopback TCP address in force (XPIPE_ADDRESS, or the system's default), or null when the
// local socket is used. Valid until the calling thread's next call.
XPIPE_API const char* XPIPE_CALL xpipe_address_ex(void) XPIPE_EXTENSION;

// Where the server on a TCP port keeps its token for this user, with the private folder made
// ready; null when the folder is refused (xpipe_refusal_ex says why). Valid until the calling
// thread's next call.
XPIPE_API const char* XPIPE_CALL xpipe_token_path_ex(int32_t port) XPIPE_EXTENSION;

// Why the last open of this process was refused for safety (a default folder that is not
// private, a socket served by another user, a TCP server without this user's token or one that
// did not acknowledge it, an address off the machine), copied NUL-terminated into buffer. Returns
// the length, 0 when the last open was not refused (it succeeded or found no device).
XPIPE_API int32_t XPIPE_CALL xpipe_refusal_ex(char* buffer, int32_t capacity) XPIPE_EXTENSION;

#if !defined(XPIPE_BUILDING_LIBRARY)
// Waits for input with the extension when the library has it. Without it, pauses for at most
// 5 ms and answers 1 ("look"), so the caller's read decides and its own deadline bounds the loop.
static inline int32_t xpipe_wait_or_poll(int32_t handle, int32_t timeoutMs) {
#if defined(_WIN32)
  return wait_xpipe_ex(handle, timeoutMs);
#else
  if (wait_xpipe_ex) return wait_xpipe_ex(handle, timeoutMs);
  if (timeoutMs > 0) {
    struct timespec pause = {0, (long)(timeoutMs < 5 ? timeoutMs : 5) * 1000000L};
    nanosleep(&pause, NULL);
  }
  return 1;
#endif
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
  if (!XPIPE_HAS(xpipe_refusal_ex)) return {};
  char why[512];
  return xpipe_refusal_ex(why, sizeof why) > 0 ? std::string(why) : std::string();
}
#endif
