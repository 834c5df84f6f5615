#!/usr/bin/env bash
# Runs the libFuzzer harnesses of tests/fuzz.
#
#   scripts/fuzz.sh TARGET [SECONDS]   one target: its corpus, then SECONDS of fuzzing (default 60)
#   scripts/fuzz.sh all [SECONDS]      every target in turn (FUZZ_JOBS targets at a time, default 1)
#   scripts/fuzz.sh list               the targets
#
# The harnesses are built with clang in build-fuzz (FUZZ_BUILD_DIR). New inputs the fuzzer finds
# go to build-fuzz/corpus/<target>; tests/fuzz/corpus/<target> is only read. A finding is
# written to build-fuzz/findings/<target>/ and its path printed; keep it in the corpus once the
# cause is mended. Prints per target the executions, executions per second and findings; exits
# non-zero when a target found something. Without clang it says so and does nothing.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
corpus_src=$root/tests/fuzz/corpus

targets() { sed -n 's/^velcon_add_fuzzer(\([a-z_0-9]*\).*/\1/p' "$root/tests/fuzz/CMakeLists.txt"; }

if [ $# -lt 1 ]; then
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
what=$1
seconds=${2:-60}
if [ "$what" = list ]; then
  targets
  exit 0
fi
if [ "$what" != all ] && ! targets | grep -qx "$what"; then
  echo "fuzz: unknown target '$what' (scripts/fuzz.sh list)" >&2
  exit 2
fi

if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "fuzz: SKIPPED - clang is not installed (scripts/install-deps.sh installs it)"
  exit 0
fi

build_harnesses() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELCON_FUZZ=ON >/dev/null || return 1
  fi
  cmake --build "$build" --target fuzzers -j "${FUZZ_BUILD_JOBS:-$(nproc)}" >"$build/fuzz-build.log" 2>&1 ||
    { tail -40 "$build/fuzz-build.log"; return 1; }
}

# run_target NAME SECONDS: corpus pass, then the time-boxed run; one summary line.
run_target() {
  local name=$1 secs=$2
  local exe=$build/fuzz/fuzz_$name seeds=$corpus_src/$name work=$build/corpus/$name
  local findings=$build/findings/$name log=$build/logs/$name.log
  mkdir -p "$work" "$findings" "$build/logs" "$seeds"
  local opts=(-artifact_prefix="$findings/" -timeout=10 -rss_limit_mb=2048 -max_len=16384
    -print_final_stats=1)
  [ -f "$seeds.dict" ] && opts+=(-dict="$seeds.dict")
  # Every kept input once (regressions first), then fuzzing from the seeds and earlier runs.
  local status=0 replay=$build/logs/$name.corpus.log
  : >"$log"
  if compgen -G "$seeds/*" >/dev/null; then
    "$exe" "${opts[@]}" "$seeds"/* >"$replay" 2>&1 || status=$?
  fi
  if [ $status -ne 0 ]; then
    printf '%-18s corpus input fails: %s\n' "$name" \
      "$(sed -n 's/^Running: //p' "$replay" | tail -1)"
    grep -m3 -E 'ERROR: |runtime error|property broken' "$replay" | sed 's/^/    /'
    return $status
  fi
  "$exe" "${opts[@]}" -max_total_time="$secs" "$work" "$seeds" >"$log" 2>&1 || status=$?
  local execs time_s rate
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | awk '{s+=$1} END {print s+0}')
  time_s=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | awk '{s+=$5} END {print s+0}')
  rate=$(awk -v e="$execs" -v t="$time_s" 'BEGIN { if (t > 0) printf "%d", e / t; else print "-" }')
  if [ $status -eq 0 ]; then
    printf '%-18s %12s execs %9s exec/s  findings: 0\n' "$name" "$execs" "$rate"
  else
    local reproducer
    reproducer=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    printf '%-18s %12s execs %9s exec/s  FINDING: %s\n' "$name" "$execs" "$rate" \
      "${reproducer:-see $log}"
    grep -m3 -E 'ERROR: |runtime error|property broken' "$log" | sed 's/^/    /'
  fi
  return $status
}

# The harnesses write their files in a private folder under TMPDIR; on a memory file system the
# product's fsync and rename cost little, which keeps the file targets fast.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=$(mktemp -d /dev/shm/velcon-fuzz.XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
  export TMPDIR=$scratch
fi

echo "== fuzz: building the harnesses in $build"
build_harnesses || { echo "fuzz: build failed"; exit 1; }

if [ "$what" != all ]; then
  run_target "$what" "$seconds"
  exit $?
fi

jobs=${FUZZ_JOBS:-1}
failed=0
pids=()
for t in $(targets); do
  run_target "$t" "$seconds" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[ $failed -eq 0 ] && echo "fuzz: every target clean" || echo "fuzz: FINDINGS (see above)"
exit $failed
