#!/usr/bin/env bash
# Idle CPU of a running LinkDex: starts it under Xvfb in a temporary folder
# holding two full indexes, answers the About box, waits for the main window,
# then reads the process's CPU time over an idle stretch with the clock
# running. Builds nothing.
#
#   bench/idle_cpu.sh path/to/linkdex [seconds]
#
# Needs Xvfb and xdotool; everything else is bash, coreutils and awk.
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 path/to/linkdex [seconds]" >&2
  exit 2
fi
binary=$(realpath "$1")
seconds=${2:-10}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
done

records=5001
work=$(mktemp -d /tmp/linkdex-idle-XXXXXX)
xvfb_pid=""
linkdex_pid=""

cleanup() {
  set +e
  [[ -n $linkdex_pid ]] && kill "$linkdex_pid" 2>/dev/null && wait "$linkdex_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "$0: $*" >&2
  if [[ -n ${DISPLAY:-} ]]; then
    echo "windows on $DISPLAY:" >&2
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      echo "  $(xdotool getwindowname "$w" 2>/dev/null)" >&2
    done
  fi
  exit 1
}

# One record is 240 bytes: name 60, address 60, description 120, space padded.
make_index() {
  local file=$1 line_end=$2 address=$3 i
  for ((i = 0; i < records; i++)); do
    printf "%-60s%-60s%-120s$line_end" "Entry $i" "$address$i" "idle record $i"
  done >"$file"
}
make_index "$work/web.idx" '\r\n' "http://www.example.org/"
make_index "$work/email.idx" '\n' "someone@example.org #"

# The first display from :97 on with neither a lock nor a socket.
display=97
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do
  display=$((display + 1))
done
# -noreset: a server that resets when its last client leaves drops a client
# that is still connecting.
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do
  [[ -S /tmp/.X11-unix/X$display ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
  sleep 0.1
done
[[ -S /tmp/.X11-unix/X$display ]] || fail "Xvfb :$display did not open its socket"
export DISPLAY=":$display"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

(cd "$work" && exec "$binary") >"$work/linkdex.log" 2>&1 &
linkdex_pid=$!

# Xvfb has no window manager: focus the box by hand, then press Return on its
# default OK button.
about=$(timeout 20 xdotool search --sync --onlyvisible --name '^LinkDex v3\.3 \[a WWW collection\]$' \
  | head -n 1) || true
[[ -n $about ]] || fail "the About box did not appear"
xdotool windowfocus --sync "$about"
xdotool key --clearmodifiers Return

# The reads and their messages come before the main window.
main=$(timeout 60 xdotool search --sync --onlyvisible --name '^LinkDex v3\.3$' | head -n 1) || true
[[ -n $main ]] || fail "the main window did not appear"
kill -0 "$linkdex_pid" 2>/dev/null || fail "linkdex ended early"
sleep 1  # let the first paint of the window settle

ticks_per_second=$(getconf CLK_TCK)
# utime + stime, fields 14 and 15; counted after the ")" that ends the name.
cpu_ticks() {
  local stat
  stat=$(<"/proc/$linkdex_pid/stat")
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}
before=$(cpu_ticks)
sleep "$seconds"
kill -0 "$linkdex_pid" 2>/dev/null || fail "linkdex ended while idle"
after=$(cpu_ticks)

awk -v b="$before" -v a="$after" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN {
  used = (a - b) / hz
  printf "idle CPU over %d s: %.2f s (%.2f %%)\n", s, used, 100 * used / s
}'
