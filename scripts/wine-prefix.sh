#!/usr/bin/env bash
# Makes the Wine prefix $1 (once; later calls return at once) for the Windows tests: a 64-bit
# prefix with no desktop integration, started and shut down cleanly so that the tests find it
# ready. Several tests may call it at once; the first makes it, the others wait.
set -euo pipefail
prefix=${1:?usage: wine-prefix.sh PREFIX}
mkdir -p "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY  # no windows on any display
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.velcon-ready" ] && exit 0
command -v wine >/dev/null || { echo "wine is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
wineboot -i >/dev/null 2>&1
wineserver -w
touch "$prefix/.velcon-ready"
