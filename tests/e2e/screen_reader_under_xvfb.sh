#!/usr/bin/env bash
# The program as a screen reader meets it: a private session bus and its
# accessibility bus, the program under Xvfb with accessibility on, and a
# reader outside the process (screen_reader.py) that reads it over the bus
# and drives it with real keys.
# Usage: screen_reader_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Debian's python3 carries the bus bindings, whatever python3 the PATH finds.
reader_python=/usr/bin/python3
for tool in dbus-daemon /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || fail "$tool is missing: install dbus-daemon and at-spi2-core (scripts/setup)"
done
"$reader_python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  fail "the reader's bindings are missing: install gir1.2-atspi-2.0 and python3-gi (scripts/setup)"

# The session bus: its socket, the accessibility bus's and all the run-time
# files live in the work folder.
bus_pid=''
stop_bus() {
  [ -n "$bus_pid" ] || return 0
  # What the bus started for us (the accessibility bus launcher and its own
  # bus and registry) goes with it, by process id.
  local started
  started=$(ps -o pid= --ppid "$bus_pid" 2>/dev/null || true)
  local grand=''
  for p in $started; do grand="$grand $(ps -o pid= --ppid "$p" 2>/dev/null || true)"; done
  kill "$bus_pid" 2>/dev/null || true
  for p in $started $grand; do kill "$p" 2>/dev/null || true; done
  for _ in $(seq 1 100); do
    kill -0 "$bus_pid" 2>/dev/null || break
    sleep 0.05
  done
  bus_pid=''
}
trap 'stop_bus; cleanup' EXIT

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work
dbus-daemon --session --nofork --nosyslog --address="unix:path=$work/session-bus" \
  --print-address=3 3>"$work/bus-address" >"$work/bus.log" 2>&1 &
bus_pid=$!
for _ in $(seq 1 200); do
  [ -s "$work/bus-address" ] && break
  kill -0 "$bus_pid" 2>/dev/null || break
  sleep 0.05
done
[ -s "$work/bus-address" ] || fail "the session bus did not start: $(cat "$work/bus.log")"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
# The accessibility bus starts when first asked for; ask now so that a
# failure is told as what it is.
a11y=''
for _ in $(seq 1 100); do
  a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>/dev/null | tr -d '[:space:]') && [ -n "$a11y" ] && break
  sleep 0.1
done
[ -n "$a11y" ] || fail "the accessibility bus did not start (at-spi-bus-launcher): $(cat "$work/bus.log")"

# More entries than the list viewer shows at once, so that it scrolls.
for i in $(seq 1 60); do
  printf '%-60s%-60s%-120s\r\n' "Site $i" "https://site$i.example/" "Entry number $i"
done >"$work/web.idx"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_program $'^message\tWEB.IDX contains 60 items!'
"$reader_python" "$here/screen_reader.py" || fail "the screen reader's checks failed"
import -window root "$artifacts/e2e-screen-reader.png" 2>/dev/null || true
xdotool search --onlyvisible --name '^LinkDex v3.3$' windowfocus --sync >/dev/null 2>&1 || true
quit_with_right_button
cp "$trace" "$artifacts/e2e-screen-reader-trace.txt"
echo "e2e: 1 passed, 0 failed"
