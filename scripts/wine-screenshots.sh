#!/usr/bin/env bash
# Runs Velcon.exe under Wine against scanner-sim and keeps screenshots of its main window:
# the port search, the settings read after connecting, a settings page, and Burnwell.exe started
# from the Flash button.
#
#   scripts/wine-screenshots.sh [OUTPUT_FOLDER]     (default docs/screenshots/windows)
#
# Needs scripts/build-windows.sh's zip (VELCON_WINDOWS_BUILD_DIR, default build-windows/), a
# Linux scanner-sim (SCANNER_SIM, default build/bin/scanner-sim), wine, Xvfb, xdotool and
# ImageMagick. Everything runs in a private prefix on its own display (VELCON_SHOT_DISPLAY,
# default :97) and is removed at the end. There is no window manager: windows have no title bar,
# and clicks go to screen points worked out from the windows' own positions.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-$root/docs/screenshots/windows}")
zip=$(ls "${VELCON_WINDOWS_BUILD_DIR:-$root/build-windows}"/velcon-*-win64.zip | tail -1)
sim=${SCANNER_SIM:-$root/build/bin/scanner-sim}
display=${VELCON_SHOT_DISPLAY:-:97}
for tool in wine wineserver Xvfb xdotool import unzip; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x "$sim" ] || { echo "no scanner-sim at $sim (cmake --build build --target scanner-sim)" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
prefix=$work/prefix
xvfb_pid='' sim_pid=''
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Polls CONDITION (a command) every 0.2 s until it holds or SECONDS pass.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if ((SECONDS >= deadline)); then
      echo "timed out waiting for: $* (the screen is in $out/timed-out.png)" >&2
      import -window root "$out/timed-out.png" 2>/dev/null || true
      return 1
    fi
    sleep 0.2
  done
}
# True once FILE has not grown for two seconds (the device has stopped being asked).
quiet_since=0 quiet_size=-1
file_settled() {
  local size
  size=$(stat -c %s "$1" 2>/dev/null || echo 0)
  if [ "$size" != "$quiet_size" ]; then quiet_size=$size quiet_since=$SECONDS; return 1; fi
  ((SECONDS - quiet_since >= 2))
}
settled() { quiet_size=-1; wait_for "$1" file_settled "$2"; }
# mark FILE notes its size before a click; settled_after_growth waits until it has grown past
# that, then until it settles.
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
marked=0
mark() { marked=$(size_of "$1"); }
grown() { (($(size_of "$1") > marked)); }
settled_after_growth() {
  wait_for "$1" grown "$2"
  settled "$1" "$2"
}

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
display_up() { xdotool getmouselocation >/dev/null 2>&1; }
wait_for 10 display_up

scripts/wine-prefix.sh "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The device map is volatile: it lives only as long as the server, which stays up throughout.
wineserver -p
wine reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\Serial5' /d COM5 /f >/dev/null
unzip -q -o "$zip" -d "$prefix/drive_c"
programs=$(ls -d "$prefix"/drive_c/velcon-*-win64)
rm -f "$prefix/dosdevices/com5"
"$sim" --link "$prefix/dosdevices/com5" --record "$work/received" >"$work/sim.out" 2>&1 </dev/null &
sim_pid=$!
wait_for 10 test -L "$prefix/dosdevices/com5"

(cd "$programs" && exec wine Velcon.exe >"$work/velcon.log" 2>&1) &
main_window() { xdotool search --onlyvisible --name '^Velcon [0-9.]+$' 2>/dev/null | head -1; }
# The visible top-level window named NAME (a dialog has no title bar, but a name).
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$@")" ]; }
has_main_window() { [ -n "$(main_window)" ]; }
wait_for 60 has_main_window
main=$(main_window)
origin() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^[XY]=//p' | tr '\n' ' '; }
read -r mx my <<<"$(origin "$main")"
read -r mw mh <<<"$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' ')"
click() { xdotool mousemove "$1" "$2" click 1; }
# Clicks at X,Y of window WIN (its own coordinates).
click_in() {
  local x y
  read -r x y <<<"$(origin "$1")"
  click $((x + $2)) $((y + $3))
}
shot() { import -window root -crop "${mw}x${mh}+${mx}+${my}" +repage "$out/$1.png"; }
shot_screen() { import -window root "$out/$1.png"; }

# Connect: the Device Selection dialog searches every port the registry lists.
click_in "$main" 34 25
wait_for 20 has_window Selection
dialog=$(window_named Selection)
mark "$work/received"
click_in "$dialog" 142 245  # OK: search
settled_after_growth 60 "$work/received"
shot velcon-port-found
mark "$work/received"
click_in "$dialog" 142 245  # OK: connect and read
no_selection() { ! has_window Selection; }
wait_for 20 no_selection
settled_after_growth 120 "$work/received"
shot velcon-connected
click_in "$main" 93 139  # 1D Code / 128 Family
settled 30 "$work/received"
shot velcon-128-family

# Flash hands the device to Burnwell.exe, started from beside Velcon.exe.
click_in "$main" 253 25
wait_for 30 has_window 'vKit: Burnwell.*'
settled 30 "$work/received"
shot_screen velcon-flash-starts-burnwell
echo "screenshots in $out; the device received $(wc -l <"$work/received") messages"
