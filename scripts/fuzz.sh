#!/usr/bin/env bash
# Runs the libFuzzer harnesses of tests/fuzz.
#
#   scripts/fuzz.sh TARGET[,TARGET...] [SECONDS]   the targets: corpus, then SECONDS of fuzzing
#                                                  each (default 60)
#   scripts/fuzz.sh all [SECONDS]      every target in turn (FUZZ_JOBS targets at a time, default 1)
#   scripts/fuzz.sh list               the targets
#   scripts/fuzz.sh totals             the executions of every run so far, added up per target
#
# FUZZ_RUNS=N ends a target's run after N executions (or SECONDS, whichever comes first);
# FUZZ_UNTIL=HH:MM (UTC) cuts every run short so that the last ends by then. A run stopped with
# Ctrl-C (SIGINT to the fuzzer) counts as clean up to where it got.
# The harnesses are built with clang in build-fuzz (FUZZ_BUILD_DIR). New inputs the fuzzer finds
# go to build-fuzz/corpus/<target>, so a later run goes on from there; tests/fuzz/corpus/<target>
# is only read. A finding is written to build-fuzz/findings/<target>/ and its path printed; keep
# it in the corpus once the cause is mended. Prints per target the executions, executions per
# second and findings, and adds a line per run to build-fuzz/fuzz-runs.tsv; exits non-zero when
# a target found something. Without clang it says so and does nothing.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
root=$PWD
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
corpus_src=$root/tests/fuzz/corpus

targets() { sed -n 's/^velcon_add_fuzzer(\([a-z_0-9]*\).*/\1/p' "$root/tests/fuzz/CMakeLists.txt"; }

if [ $# -lt 1 ]; then
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
what=$1
seconds=${2:-60}
if [ "$what" = list ]; then
  targets
  exit 0
fi
ledger=$build/fuzz-runs.tsv
if [ "$what" = totals ]; then
  # Successive runs of a target go on from the corpus the earlier ones kept, so their
  # executions add up; a run with a finding is counted apart.
  [ -f "$ledger" ] || { echo "fuzz: no runs recorded in $ledger"; exit 0; }
  printf '%-18s %5s %14s %9s %9s %11s %s\n' target runs "clean execs" seconds exec/s \
    exec/cpu-s "runs with findings"
  awk -F'\t' '{ clean = ($5 == 0); r[$2]++; f[$2] += !clean
      if (clean) { n[$2] += $3; s[$2] += $4 }
      if (clean && $7 ~ /^[0-9.]+$/) { cn[$2] += $3; c[$2] += $7 } }
    END { for (t in r) printf "%-18s %5d %14d %9d %9d %11s %d\n", t, r[t], n[t], s[t],
            (s[t] > 0 ? n[t] / s[t] : 0), (c[t] > 0 ? sprintf("%d", cn[t] / c[t]) : "-"), f[t] }' \
    "$ledger" | sort
  exit 0
fi
if [ "$what" = all ]; then
  chosen=$(targets)
else
  chosen=$(tr ',' ' ' <<<"$what")
  for t in $chosen; do
    if ! targets | grep -qx "$t"; then
      echo "fuzz: unknown target '$t' (scripts/fuzz.sh list)" >&2
      exit 2
    fi
  done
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

# The longest input a target is given: enough for every real input of its format (and for the
# whole scripted exchange of the protocol targets), no more, as longer inputs only cost time.
max_len() {
  case $1 in
    answer_decoder) echo 1024 ;;   # the harness takes answers up to 512 bytes
    config_file) echo 2048 ;;      # the file is 1127 bytes
    answer_frame | sim_splitter | sim_set_batch | profile | scan_names | sys_conf) echo 8192 ;;
    upgrade_settings | settings_text) echo 2048 ;;  # a settings file is a few hundred bytes
    picture) echo 20480 ;;         # a whole upload of the smallest picture is 19200 bytes
    *) echo 16384 ;;
  esac
}

# run_target NAME SECONDS: corpus pass, then the time-boxed run; one summary line.
run_target() {
  local name=$1 secs=$2
  local exe=$build/fuzz/fuzz_$name seeds=$corpus_src/$name work=$build/corpus/$name
  local findings=$build/findings/$name log=$build/logs/$name.log
  mkdir -p "$work" "$findings" "$build/logs"
  local opts=(-artifact_prefix="$findings/" -timeout=10 -rss_limit_mb=2048
    -max_len="$(max_len "$name")" -print_final_stats=1)
  [ -f "$seeds.dict" ] && opts+=(-dict="$seeds.dict")
  local limit=()
  [ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")
  # Every kept input once (regressions first), then fuzzing from the seeds and earlier runs.
  local status=0 replay=$build/logs/$name.corpus.log
  : >"$log"
  # Every target keeps a few valid inputs in the repo, so that its runs start from real formats.
  if ! compgen -G "$seeds/*" >/dev/null; then
    printf '%-18s no seeds in %s\n' "$name" "${seeds#"$root"/}"
    return 1
  fi
  "$exe" "${opts[@]}" "$seeds"/* >"$replay" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    printf '%-18s corpus input fails: %s\n' "$name" \
      "$(sed -n 's/^Running: //p' "$replay" | tail -1)"
    grep -m3 -E 'ERROR: |runtime error|property broken' "$replay" | sed 's/^/    /'
    return $status
  fi
  if [ -n "${FUZZ_UNTIL:-}" ]; then
    local left=$(($(date -u -d "$FUZZ_UNTIL" +%s) - $(date -u +%s)))
    [ "$left" -lt "$secs" ] && secs=$left
    if [ "$secs" -le 0 ]; then
      printf '%-18s not run: FUZZ_UNTIL %s has passed\n' "$name" "$FUZZ_UNTIL"
      return 0
    fi
  fi
  local started
  started=$(date +%s)
  # The fuzzer's CPU time as well, as the wall time says little on a shared machine.
  local timer=() cpu_file=$build/logs/$name.cpu
  rm -f "$cpu_file"
  [ -x /usr/bin/time ] && timer=(/usr/bin/time -o "$cpu_file" -f "%U %S")
  "${timer[@]}" "$exe" "${opts[@]}" "${limit[@]}" -max_total_time="$secs" "$work" "$seeds" \
    >"$log" 2>&1 || status=$?
  # libFuzzer's exit code for an interrupted run (its statistics are printed all the same).
  local stopped=""
  if [ $status -eq 72 ] && grep -q 'libFuzzer: run interrupted' "$log"; then
    status=0
    stopped=" (stopped)"
  fi
  local execs time_s rate
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | awk '{s+=$1} END {print s+0}')
  time_s=$(($(date +%s) - started))
  local cpu_s=-
  [ -f "$cpu_file" ] && cpu_s=$(awk 'END { printf "%.1f", $1 + $2 }' "$cpu_file")
  rate=$(awk -v e="$execs" -v t="$time_s" 'BEGIN { if (t > 0) printf "%d", e / t; else print "-" }')
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$name" "$execs" "$time_s" \
    "$([ $status -eq 0 ] && echo 0 || echo 1)" "$built_from" "$cpu_s" >>"$ledger"
  if [ $status -eq 0 ]; then
    printf '%-18s %12s execs %9s exec/s  findings: 0%s\n' "$name" "$execs" "$rate" "$stopped"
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
# The commit the harnesses were built from, for the ledger ("+" when the tree had changes).
built_from=$(git -C "$root" rev-parse --short HEAD 2>/dev/null)
[ -n "$(git -C "$root" status --porcelain -- tests/fuzz scripts/fuzz.sh 2>/dev/null)" ] &&
  built_from+=+

jobs=${FUZZ_JOBS:-1}
failed=0
running=0
for t in $chosen; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$t" "$seconds" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
[ $failed -eq 0 ] && echo "fuzz: every target clean" || echo "fuzz: FINDINGS (see above)"
exit $failed
