#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it: every file it must hold, no
# lintian error, and, unpacked into a private root, the installed programs: velcon-cli --help
# runs, velcon-cli decodes a picture of scanner-sim with the installed decoder helper (and its
# doctor finds that helper), Velcon starts in Chinese from the installed catalogue and keeps its
# files out of the working directory, every manual page renders and names every option and
# command that the program's --help names. Needs an X display for Velcon (test.sh provides one).
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(./scripts/package.sh | tail -n 1)
echo "== checking $deb"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velcon-package.XXXXXX")
velcon_pid=""
cleanup() {
  [ -n "$velcon_pid" ] && kill "$velcon_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "package check failed: $*" >&2
  exit 1
}

# Every file the package must hold.
listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(
  /usr/bin/Velcon /usr/bin/Burnwell /usr/bin/velcon-cli /usr/bin/burnwell-cli /usr/bin/scanner-sim
  "/usr/lib/$multiarch/libxpipe_op.so.1"
  /usr/libexec/velcon/velcon-decoder
  /usr/share/locale/zh_CN/LC_MESSAGES/Velcon.mo
  /usr/share/applications/org.velcon.Velcon.desktop
  /usr/share/applications/org.velcon.Burnwell.desktop
  /usr/share/metainfo/org.velcon.Velcon.metainfo.xml
  /usr/share/metainfo/org.velcon.Burnwell.metainfo.xml
  /usr/share/man/man1/velcon-cli.1.gz /usr/share/man/man1/burnwell-cli.1.gz
  /usr/share/man/man1/scanner-sim.1.gz /usr/share/man/man1/Velcon.1.gz /usr/share/man/man1/Burnwell.1.gz
  /usr/share/bash-completion/completions/velcon-cli
  /usr/share/bash-completion/completions/burnwell-cli
  /usr/share/doc/velcon/examples/60-velcon-scanners.rules
  /usr/share/doc/velcon/copyright /usr/share/doc/velcon/changelog.gz
)
for app in org.velcon.Velcon org.velcon.Burnwell; do
  expected+=("/usr/share/icons/hicolor/scalable/apps/$app.svg")
  for size in 16 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x$size/apps/$app.png")
  done
done
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$listing" || fail "$file is not in the package"
done
echo "package holds all ${#expected[@]} files"

# lintian: warnings are allowed, errors are not.
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -n "$lintian_out" ] && echo "$lintian_out"
if grep -q '^E: ' <<<"$lintian_out"; then fail "lintian reports errors"; fi
echo "lintian: no error"

# The installed layout, unpacked into a private root.
inst=$scratch/root
dpkg-deb -x "$deb" "$inst"
appstreamcli validate --no-net "$inst"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
  fail "$(appstreamcli validate --no-net "$inst"/usr/share/metainfo/*.metainfo.xml)"
export LD_LIBRARY_PATH=$inst/usr/lib/$multiarch
"$inst/usr/bin/velcon-cli" --help >"$scratch/help.txt" || fail "the installed velcon-cli --help failed"
grep -q '^commands:' "$scratch/help.txt" || fail "velcon-cli --help printed no command list"

# The installed velcon-cli finds its decoder helper in libexec and reads a code from the installed
# simulator's picture.
unset VELCON_DECODER
mkdir -p "$scratch/com"
"$inst/usr/bin/scanner-sim" --link "$scratch/com/com3" --scan-data QR:PACKAGED \
  >"$scratch/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 1 100); do
  if [ -e "$scratch/com/com3" ] || ! kill -0 "$sim_pid" 2>/dev/null; then break; fi
  sleep 0.1 # scanner-sim's start-up has no event a shell can wait on
done
decoded=$(cd "$scratch" && VELCON_COM_DIR=$scratch/com "$inst/usr/bin/velcon-cli" --port 3 image \
  --ratio 1:4 --decode 2>&1) || true
kill "$sim_pid" 2>/dev/null || true
wait "$sim_pid" 2>/dev/null || true
grep -q '"PACKAGED"' <<<"$decoded" ||
  fail "the installed velcon-cli did not decode the simulator's picture: $decoded $(cat "$scratch/sim.log")"
doctor=$(VELCON_COM_DIR=$scratch/com "$inst/usr/bin/velcon-cli" doctor 2>&1) || true
grep -qF "Barcode decoder: $inst/usr/libexec/velcon/velcon-decoder: works" <<<"$doctor" ||
  fail "the installed velcon-cli doctor does not find its decoder: $doctor"
echo "the installed velcon-cli decodes with the installed helper, and its doctor finds it"

# Each manual page renders without warnings and names what --help names.
for program in velcon-cli burnwell-cli scanner-sim; do
  page=$inst/usr/share/man/man1/$program.1.gz
  warnings=$(MANWIDTH=200 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man -l $program.1: $warnings"
  text=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
  grep -q "^NAME" <<<"$text" || fail "man -l $program.1 rendered nothing"
  words=$("$inst/usr/bin/$program" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u)
  if [ "$program" = velcon-cli ]; then
    words+=" $(sed -n '/^commands:/,$p' "$scratch/help.txt" | awk 'NR > 1 {print $1}')"
  fi
  for word in $words; do
    grep -qF -- "$word" <<<"$text" || fail "the manual page of $program does not mention $word"
  done
done
for program in Velcon Burnwell; do
  page=$inst/usr/share/man/man1/$program.1.gz
  warnings=$(MANWIDTH=200 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man -l $program.1: $warnings"
  MANWIDTH=200 man -l "$page" 2>/dev/null | grep -q "^NAME" || fail "man -l $program.1 rendered nothing"
done
echo "manual pages render and cover --help"

# Velcon from the package, started in Chinese: the catalogue is found in the installed locale
# folder (neither the working directory nor the program's folder holds one), and without a
# ./sysConf.txt nothing is written to the working directory.
wait_for_window() {
  for _ in $(seq 1 300); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Velcon 1.6' && return 0
    kill -0 "$velcon_pid" 2>/dev/null || return 1
    sleep 0.1  # the window's appearance is not an event a shell can wait on
  done
  return 1
}
start_velcon() {  # $1: working directory; standard error kept in $1.err
  (cd "$1" && XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state LANG=zh_CN.UTF-8 \
    exec "$inst/usr/bin/Velcon" 2>"$1.err") &
  velcon_pid=$!
  wait_for_window || fail "Velcon from the package did not open its window: $(cat "$1.err")"
  kill "$velcon_pid"
  wait "$velcon_pid" 2>/dev/null || true
  velcon_pid=""
}
if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: Velcon from the package not started" >&2
else
  mkdir -p "$scratch/config/Velcon" "$scratch/work"
  printf -- '-1;-1;-1;-1;-1;:1;' >"$scratch/config/Velcon/sysConf.txt"
  start_velcon "$scratch/work"
  if grep -q 'catalogue' "$scratch/work.err"; then fail "$(cat "$scratch/work.err")"; fi
  [ -z "$(ls -A "$scratch/work")" ] || fail "Velcon wrote into its working directory: $(ls -A "$scratch/work")"
  # The same start without the installed catalogue stays English and says so.
  rm "$inst/usr/share/locale/zh_CN/LC_MESSAGES/Velcon.mo"
  start_velcon "$scratch/work"
  grep -q 'no Chinese catalogue found' "$scratch/work.err" ||
    fail "Velcon did not notice the missing catalogue"
  echo "Velcon from the package starts in Chinese from the installed catalogue"
fi
echo "package checks passed"
