#!/usr/bin/env bash
# The Windows stage of the test command: cross-builds the Windows programs (velcon-cli.exe,
# burnwell-cli.exe, libxpipe_op.dll) and the Windows tests with mingw-w64 into build-win/, then
# runs those tests under Wine, in a Wine prefix of the build folder's own (build-win/wine), and
# the Wine cases of the Linux build (ctest -L wine in build/) against these programs.
#
# The libraries the programs need that Debian ships for Linux only (zlib, libpng) are
# built from Debian's source packages once, into a cache (scripts/build-windows.sh
# --libraries-only, ~/.cache/velcon-windows); later runs reuse them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${VELCON_WIN_BUILD_DIR:-$root/build-win}
jobs=${VELCON_JOBS:-$(nproc)}
start=$(date +%s)
log() { printf '[windows %4ds] %s\n' $(($(date +%s) - start)) "$*"; }

for tool in x86_64-w64-mingw32-g++-posix wine wineboot; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done

log "libraries for MinGW (built once into the cache)"
./scripts/build-windows.sh --libraries-only
libs=${VELCON_WINDOWS_CACHE:-$HOME/.cache/velcon-windows}/libs

if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi
log "configure $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DVELCON_GUI=OFF \
  -DCMAKE_FIND_ROOT_PATH="$libs" -DCMAKE_PREFIX_PATH="$libs" >/dev/null
log "build $build"
cmake --build "$build" -j "$jobs"

log "Wine prefix $build/wine"
./scripts/wine-prefix.sh "$build/wine"
log "test $build"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
# The command-line cases against these programs under Wine, with the Linux build's scanner-sim.
log "Wine cases of $root/build"
VELCON_WIN_BIN_DIR="$build/bin" ctest --test-dir "$root/build" -L wine --output-on-failure
log "done"
