#!/usr/bin/env bash
# Builds everything, starts a simulated scanner on COM3 and on the data pipe, and opens Velcon
# beside it; without an X display it talks to the scanner with velcon-cli instead.
# VELCON_BUILD_DIR chooses another build folder (default ./build).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
build=${VELCON_BUILD_DIR:-$root/build}
run_dir=""
sim_pids=()

build_all() {
  ./scripts/install-deps.sh
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)"
}

# Waits up to 10 s for a path to appear while the process that makes it is alive.
wait_for_path() {
  local path=$1 pid=$2
  for _ in $(seq 1 100); do
    [ -e "$path" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1  # scanner-sim's start-up has no event a shell can wait on
  done
  return 1
}

# Starts scanner-sim on a pseudo-terminal mapped as COM<port> through a private VELCON_COM_DIR,
# and a second one behind the data-pipe socket (XPIPE_SOCKET). Both are stopped on exit.
start_simulator() {
  local port=${1:-3}
  run_dir=$(mktemp -d "${TMPDIR:-/tmp}/velcon-run.XXXXXX")
  export VELCON_COM_DIR=$run_dir/com
  export XPIPE_SOCKET=$run_dir/xpipe.sock
  mkdir -p "$VELCON_COM_DIR"
  local sim=$build/bin/scanner-sim

  "$sim" --link "$VELCON_COM_DIR/com$port" >"$run_dir/sim-com$port.log" 2>&1 &
  sim_pids+=($!)
  if ! wait_for_path "$VELCON_COM_DIR/com$port" "${sim_pids[-1]}"; then
    echo "scanner-sim did not start on COM$port:" >&2
    cat "$run_dir/sim-com$port.log" >&2
    return 1
  fi
  "$sim" --xpipe "$XPIPE_SOCKET" >"$run_dir/sim-xpipe.log" 2>&1 &
  sim_pids+=($!)
  if ! wait_for_path "$XPIPE_SOCKET" "${sim_pids[-1]}"; then
    echo "scanner-sim did not start on the data pipe (carrying on without it):" >&2
    cat "$run_dir/sim-xpipe.log" >&2
  fi
  echo "scanner-sim is on COM$port ($(readlink "$VELCON_COM_DIR/com$port")) and on $XPIPE_SOCKET"
}

stop_simulator() {
  for pid in "${sim_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${sim_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  sim_pids=()
  [ -n "$run_dir" ] && rm -rf "$run_dir"
  run_dir=""
}

# Runs a command from the run folder (where ./IO.Log is written).
in_run_dir() {
  (cd "$run_dir" && "$@")
}

# Shows a command, then runs it from the run folder.
show() {
  echo "\$ $(printf '%q ' "$@")"
  in_run_dir "$@"
}

# Shows a command, then runs it from the run folder with its output kept in a file of that folder.
show_into() {
  local file=$1
  shift
  echo "\$ $(printf '%q ' "$@")"
  in_run_dir "$@" >"$run_dir/$file"
}

# The command-line demonstration: find the device, read its settings, change one of them.
talk_to_simulator() {
  export PATH=$build/bin:$PATH
  echo
  echo "=== 1. Find the device: velcon-cli scans the serial ports"
  show_into scan.txt velcon-cli scan || true
  cat "$run_dir/scan.txt"
  local port="" baud=""
  read -r port baud _ <"$run_dir/scan.txt" || true
  if [[ $port != COM* ]]; then
    echo "velcon-cli scan found no device" >&2
    return 1
  fi
  port=${port#COM}
  local at=(--port "$port" --baud "$baud")

  echo
  echo "=== 2. Read every setting (a summary of what velcon-cli read prints)"
  show_into read.txt velcon-cli "${at[@]}" read --out config.cfg
  echo "$(wc -l <"$run_dir/read.txt") settings read (and written to the configuration file" \
    "config.cfg); among them:"
  grep -E '^device\.(serial_number|manufacture_date|firmware_version) ' "$run_dir/read.txt" |
    sed 's/^/  /'
  echo "  enabled symbologies: $(grep -E '\.enable = 1$' "$run_dir/read.txt" |
    grep -vE '^(terminator|prefix|suffix|code_id)\.' | cut -d. -f1 | paste -sd ' ')"
  grep -E '^code128\.max_len ' "$run_dir/read.txt" | sed 's/^/  /'

  echo
  echo "=== 3. Change one setting: velcon-cli set sends only what changed"
  show velcon-cli "${at[@]}" set code128.max_len=64
  echo "--- the bytes it sent and the device's acknowledgement (end of ./IO.Log)"
  tail -n 2 "$run_dir/IO.Log"
  show_into read-again.txt velcon-cli "${at[@]}" read
  grep -E '^code128\.max_len ' "$run_dir/read-again.txt"
}

# ./run.sh burnwell: Burnwell against a simulated TK5182 engine on COM3, with a demo application
# image to flash. The transfer log and what the engine received are shown afterwards.
run_burnwell() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "Burnwell needs an X display (DISPLAY is not set)" >&2
    return 1
  fi
  run_dir=$(mktemp -d "${TMPDIR:-/tmp}/burnwell-run.XXXXXX")
  export VELCON_COM_DIR=$run_dir/com XDG_STATE_HOME=$run_dir/state
  mkdir -p "$VELCON_COM_DIR" "$run_dir/received"
  "$build/bin/scanner-sim" --link "$VELCON_COM_DIR/com3" --engine TK5182 \
    --boot-out "$run_dir/received" >"$run_dir/sim-com3.log" 2>&1 &
  sim_pids+=($!)
  if ! wait_for_path "$VELCON_COM_DIR/com3" "${sim_pids[-1]}"; then
    echo "scanner-sim did not start on COM3:" >&2
    cat "$run_dir/sim-com3.log" >&2
    return 1
  fi
  # An application image of the packet-upgrade engines begins with "UEXE".
  { printf 'UEXE'; head -c 65532 /dev/urandom; } >"$run_dir/demo-app.ue"
  # Burnwell starts as though it had flashed this engine before: COM3, the TK5182 and the demo
  # image are chosen, so FLASH is the only thing left to press.
  export BURNWELL_SETTINGS_DIR=$run_dir/settings
  mkdir -p "$BURNWELL_SETTINGS_DIR"
  printf '[LAST_DEVICE]\r\nCOMPORT=3\r\nBaudrate=115200\r\nMirror=0\r\nHARDNAME=TK5182\r\nFILE=%s\r\n' \
    "$run_dir/demo-app.ue" >"$BURNWELL_SETTINGS_DIR/vKitUpgrade_cfg.ini"
  echo "A simulated TK5182 engine is on COM3; Burnwell opens with it and the demo image"
  echo "  $run_dir/demo-app.ue"
  echo "already chosen: press FLASH."
  "$build/bin/Burnwell" || true
  echo "--- the transfer log"
  cat "$XDG_STATE_HOME/Burnwell/UpgradeLog.log" 2>/dev/null || echo "(no upgrade was run)"
  echo
  echo "--- what the engine received"
  ls -l "$run_dir/received"
}

# Velcon beside the simulated scanner. It runs in $build/velcon-run, so that its "./sysConf.txt"
# (the last connection and the language) and "./IO.Log" are kept from one run to the next.
run_velcon() {
  local work=$build/velcon-run
  mkdir -p "$work"
  echo "Velcon is starting. Press Connect: the scanner is on COM3 (or choose USB for the data"
  echo "pipe), or let the Auto search find it. Close the window to end."
  (cd "$work" && "$build/bin/Velcon") || echo "Velcon ended with status $?" >&2
}

trap stop_simulator EXIT
build_all
if [ "${1:-}" = burnwell ]; then
  run_burnwell
  exit
fi
start_simulator 3
if [ -n "${DISPLAY:-}" ] && [ -x "$build/bin/Velcon" ]; then
  run_velcon
else
  if [ -z "${DISPLAY:-}" ]; then
    echo "No X display (DISPLAY is not set): showing velcon-cli instead of the Velcon window."
  else
    echo "Velcon was not built (no wxWidgets): showing velcon-cli instead."
  fi
  talk_to_simulator
fi
