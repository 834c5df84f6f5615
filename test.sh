#!/usr/bin/env bash
# Builds everything twice (normal, then with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs every test in both builds, cross-builds the Windows command lines and tests them under Wine,
# then runs the fuzz targets briefly. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

./scripts/install-deps.sh

jobs=$(nproc)

# GUI tests need an X server; start a private one when there is none.
# shellcheck source=scripts/lib/xvfb.sh
. scripts/lib/xvfb.sh
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
start_xvfb 91 120

run_suite() {
  local dir=$1
  shift
  echo "== configure $dir"
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  echo "== build $dir"
  cmake --build "$dir" -j "$jobs"
  echo "== test $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The Debian package, built from that build and checked installed into a private root.
echo "== package"
./scripts/check-package.sh

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVELCON_SANITIZE=ON

# The Windows programs, cross-built with mingw-w64 into build-win/, and their tests under Wine.
echo "== windows"
./scripts/windows-tests.sh

# The fuzz targets, built with clang in their own folder: every kept input, then a short run each
# (as many at a time as there are cores). Without clang the step says it is skipped.
echo "== fuzz"
FUZZ_JOBS=$jobs ./scripts/fuzz.sh all "${FUZZ_SECONDS:-20}"

echo "all tests passed in both builds, the Windows build and the fuzz step"
