#!/usr/bin/env bash
# Hunts flaky tests: runs the integration and GUI tests of a build N times (default 5) while
# stress-ng keeps every core busy, then prints which test (and which test case) failed how often.
#
#   scripts/stress-tests.sh [N] [BUILD_DIR]      (BUILD_DIR defaults to ./build)
#   STRESS_LABELS=integration scripts/stress-tests.sh 3
#
# Each round is one `ctest --repeat until-fail:1` pass over the selected tests, so a test that
# fails in round 2 still runs in rounds 3..N and the table counts every failure, not only the
# first. Exits 1 when anything failed. Logs stay in BUILD_DIR/stress/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

rounds=${1:-5}
build=${2:-$root/build}
labels=${STRESS_LABELS:-integration|gui}
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [ROUNDS] [BUILD_DIR]" >&2
  exit 2
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "no tests in $build: configure and build it first" >&2
  exit 2
fi
command -v stress-ng >/dev/null || {
  echo "stress-ng is missing (scripts/install-deps.sh installs it)" >&2
  exit 2
}

logs="$build/stress"
rm -rf "$logs"
mkdir -p "$logs"

stress_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$stress_pid" ] && kill "$stress_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# GUI tests need an X server; start a private one when there is none.
# shellcheck source=scripts/lib/xvfb.sh
. scripts/lib/xvfb.sh
start_xvfb 121 160

cores=$(nproc)
stress-ng --cpu "$cores" --cpu-load 100 --timeout 0 --quiet &
stress_pid=$!

for round in $(seq 1 "$rounds"); do
  log="$logs/round-$round.log"
  echo "== round $round of $rounds (labels $labels, $cores busy cores)"
  if ctest --test-dir "$build" -L "$labels" --repeat until-fail:1 --output-on-failure \
    -j "$cores" >"$log" 2>&1; then
    echo "   all passed"
  else
    grep -E '^[[:space:]]*[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Not Run)' \
      "$log" | sed 's/^/   /' || echo "   failed (see $log)"
  fi
done

# One line per failed test and per failed test case, over all rounds.
summary=$(
  for round in $(seq 1 "$rounds"); do
    log="$logs/round-$round.log"
    # ctest's list of failed tests: "  12 - tools_integration_test (Failed)"
    sed -n 's/^[[:space:]]*[0-9][0-9]* - \([^ ]*\) (\(.*\))$/\1 [\2]/p' "$log" | sort -u
    # GoogleTest's failed cases, named with their test executable from the surrounding output.
    awk '/^[[:space:]]*[0-9]+\/[0-9]+ Test +#[0-9]+: / { test = $4 }
         /^[0-9]+: Test command: / { n = split($4, p, "/"); test = p[n] }
         /^\[  FAILED  \] [A-Za-z_0-9]+\.[A-Za-z_0-9\/]+( |$)/ && !/listed below/ {
           print "  " test " " $4 }' "$log" | sort -u
  done | sort | uniq -c | sort -rn
)

echo
echo "== summary: $rounds rounds under stress-ng --cpu $cores (logs in $logs)"
if [ -z "$summary" ]; then
  echo "no failures"
  exit 0
fi
printf '%8s  %s\n' "failures" "test [how] / test case"
echo "$summary" | awk -v r="$rounds" '{ c = $1; $1 = ""; printf "%5d/%-2d %s\n", c, r, $0 }'
exit 1
