# shellcheck shell=bash
# A private X server for the GUI tests, sourced by test.sh and scripts/stress-tests.sh.
#
#   start_xvfb FIRST LAST
#
# When DISPLAY is unset and Xvfb is installed, starts Xvfb on the first free display number in
# FIRST..LAST, exports DISPLAY and waits (bounded) for its socket; xvfb_pid is then its process,
# otherwise empty. The caller stops it. -noreset: by default the server resets when its last
# client leaves, and a program that connects during the reset is turned away ("Unable to
# initialize GTK+"), which a loaded machine makes likely.
start_xvfb() {
  xvfb_pid=""
  if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null; then
    return 0
  fi
  local n
  for n in $(seq "$1" "$2"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1 # waiting for the X server's socket to appear
      done
      return 0
    fi
  done
}
