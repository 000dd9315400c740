#!/usr/bin/env bash
# Runs the built program in a real X session (Xvfb), driven by real X input
# through xdotool, and checks what it showed through its LINKDEX_TRACE file.
# Usage: run_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER
set -euo pipefail
binary=$(realpath "$1") examples=$(realpath "$2") artifacts=$3
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/linkdex-e2e-XXXXXX)
trace=$work/trace.txt
xvfb_pid='' app_pid=''
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "e2e: $*" >&2
  [ -f "$trace" ] && sed 's/^/  trace: /' "$trace" >&2
  exit 1
}

# Waits until the trace holds a line matching the pattern.
wait_for() {
  for _ in $(seq 1 200); do
    grep -q -- "$1" "$trace" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "never saw: $1"
}

# A free display of our own.
display=''
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display"
# -noreset: a server that resets when its last client leaves drops a client
# that is still connecting, such as the next xdotool call.
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display

cp "$examples/web.idx" "$examples/email.idx" "$work/"
cd "$work"
LINKDEX_TRACE=$trace "$binary" >"$work/out.txt" 2>&1 &
app_pid=$!

xdotool search --sync --onlyvisible --name '^LinkDex v3.3 \[a WWW collection\]$' >/dev/null
xdotool key Return
wait_for $'^message\tEMAIL.IDX contains 8 items!'
xdotool search --sync --onlyvisible --name '^LinkDex v3.3$' windowfocus --sync >/dev/null 2>&1 || true
sleep 0.3
xdotool key z
wait_for $'^message\tWeb Files in memory: 12  Room left: '
import -window root "$artifacts/e2e-size.png"

# The right button ends the program at once when nothing is modified.
xdotool mousemove 500 300 click 3
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
wait "$app_pid" && code=0 || code=$?
app_pid=''
[ "$code" -eq 0 ] || fail "exit code $code"
grep -q $'^exit\t0$' "$trace" || fail "no exit line"
cp "$trace" "$artifacts/e2e-trace.txt"
echo "e2e: 1 passed, 0 failed"
