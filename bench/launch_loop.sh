#!/usr/bin/env bash
# Launches LinkDex many times under one Xvfb and keeps whatever a failed
# launch leaves: its stderr, its trace, a core dump and a backtrace. Each
# launch waits for the About box, answers it, waits for the main window and
# quits with the right button; anything but exit code 0 counts as failed.
#
#   bench/launch_loop.sh path/to/linkdex [launches]
#
# Short-lived X clients come and go all the time while the program connects
# (the readiness checks poll with xdotool, and a background loop of xdotool
# calls runs unless CHATTER=0), as on a busy test machine. Xvfb runs as the
# tests used to start it, resetting when its last client leaves; set
# XVFB_ARGS=-noreset to take that away. GDB=1 runs each launch under gdb
# and keeps the backtrace of any fatal signal (slower, changes the timing).
# A build with the sanitizers works too; LSAN_OPTIONS defaults to the tests'
# suppressions.
set -uo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 path/to/linkdex [launches]" >&2
  exit 2
fi
binary=$(realpath "$1")
launches=${2:-300}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
done
[[ ${GDB:-} == 1 ]] && ! command -v gdb >/dev/null && { echo "$0: gdb is not installed" >&2; exit 2; }
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo/tests/lsan.supp:print_suppressions=0}

keep=$(mktemp -d /tmp/linkdex-launches-XXXXXX)
xvfb_pid='' app_pid='' chatter_pid=''
cleanup() {
  [[ -n $chatter_pid ]] && kill "$chatter_pid" 2>/dev/null
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rmdir "$keep" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

ulimit -c unlimited
pattern=$(cat /proc/sys/kernel/core_pattern 2>/dev/null || echo core)
if [[ $pattern == \|* && ${GDB:-} != 1 ]]; then
  echo "note: core dumps go to '$pattern', not to the launch folder; GDB=1 keeps backtraces here"
fi

display=120
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
# shellcheck disable=SC2086  # XVFB_ARGS is a list of options
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp ${XVFB_ARGS:-} >"$keep/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [[ -S /tmp/.X11-unix/X$display ]] && break; sleep 0.05; done
[[ -S /tmp/.X11-unix/X$display ]] || { cat "$keep/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
if [[ ${CHATTER:-1} != 0 ]]; then
  (while :; do xdotool getdisplaygeometry >/dev/null 2>&1; done) &
  chatter_pid=$!
fi

# Polls until a visible window's name matches, while the program lives;
# prints the window id.
window_named() {
  local name=$1 id
  for _ in $(seq 1 1000); do
    kill -0 "$app_pid" 2>/dev/null || return 1
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.02
  done
  return 1
}

failed=0
for ((i = 1; i <= launches; i++)); do
  run=$keep/launch-$i
  mkdir "$run"
  if [[ ${GDB:-} == 1 ]]; then
    (cd "$run" && exec env LINKDEX_TRACE="$run/trace.txt" gdb -q -batch -return-child-result \
      -ex run -ex 'bt 40' -ex 'info threads' "$binary") >"$run/gdb.txt" 2>"$run/stderr.txt" &
  else
    (cd "$run" && exec env LINKDEX_TRACE="$run/trace.txt" "$binary") \
      >"$run/stdout.txt" 2>"$run/stderr.txt" &
  fi
  app_pid=$!
  step="the About box"
  if about=$(window_named '^LinkDex v3\.3 \[a WWW collection\]$'); then
    xdotool windowfocus --sync "$about" key --clearmodifiers Return 2>/dev/null
    step="the main window"
    if window_named '^LinkDex v3\.3$' >/dev/null; then
      step="the exit"
      sleep 0.2
      xdotool mousemove 500 300 click 3
    fi
  fi
  for _ in $(seq 1 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  kill "$app_pid" 2>/dev/null
  wait "$app_pid"
  code=$?
  app_pid=''
  if [[ $code -eq 0 ]] && grep -q $'^exit\t0$' "$run/trace.txt" 2>/dev/null; then
    rm -rf "$run"
    continue
  fi
  failed=$((failed + 1))
  core=$(find "$run" -maxdepth 1 -name 'core*' -print -quit)
  [[ -n $core ]] && gdb -q -batch -ex 'bt 40' "$binary" "$core" >"$run/backtrace.txt" 2>&1
  echo "launch $i failed before $step with code $code; kept in $run"
  sed -n '1,8s/^/  stderr: /p' "$run/stderr.txt"
done

echo "$launches launches, $failed failed"
if [[ $failed -eq 0 ]]; then rm -rf "$keep"; else echo "failed launches are kept in $keep"; fi
[[ $failed -eq 0 ]]
