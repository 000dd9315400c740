#!/usr/bin/env bash
# Runs the built program where it cannot start: every way a display can be
# missing, and a current folder that has been removed. Each run must end
# with code 1 and one line of its own on stderr, never with Qt's abort. A
# display reachable only through its abstract socket must still be used.
# Usage: start_refusals.sh LINKDEX_BINARY
set -uo pipefail
binary=$(realpath "$1")
work=$(mktemp -d /tmp/linkdex-refusals-XXXXXX)
runtime=$work/runtime
mkdir -m 700 "$runtime"
xvfb_pid='' app_pid=''
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
passed=0 failed=0

# A display number with no server: no lock, no socket file, no abstract socket.
free_display() {
  local n=$1
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] ||
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; do
    n=$((n + 1))
  done
  echo "$n"
}

# expect_refusal NAME PATTERN FOLDER ENV...: runs the program in FOLDER with
# the environment changed by ENV (as env(1) takes it: -u options first).
expect_refusal() {
  local name=$1 pattern=$2 folder=$3
  shift 3
  local err=$work/err.txt code
  (cd "$folder" 2>/dev/null || cd /; exec env "$@" XDG_RUNTIME_DIR="$runtime" \
    timeout 20 "$binary") </dev/null >/dev/null 2>"$err"
  code=$?
  local lines
  lines=$(wc -l <"$err")
  if [ "$code" -eq 1 ] && [ "$lines" -eq 1 ] && grep -q -- "^LinkDex: .*$pattern" "$err"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name: exit code $code, $lines line(s) on stderr, expected 1 and 1 line" \
      "matching '$pattern':" >&2
    sed 's/^/  stderr: /' "$err" >&2
  fi
}

none=$(free_display 200)
unset_all=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

expect_refusal "DISPLAY unset" "DISPLAY is not set" "$work" "${unset_all[@]}"
expect_refusal "DISPLAY empty" "DISPLAY is not set" "$work" "${unset_all[@]}" DISPLAY=
expect_refusal "stale WAYLAND_DISPLAY" \
  "DISPLAY is not set, and the Wayland display linkdex-stale does not answer" "$work" \
  "${unset_all[@]}" WAYLAND_DISPLAY=linkdex-stale
expect_refusal "DISPLAY at no server" "cannot reach the display :$none;" "$work" \
  "${unset_all[@]}" DISPLAY=":$none"
expect_refusal "DISPLAY at no server over TCP" "cannot reach the display 127.0.0.1:$none;" \
  "$work" "${unset_all[@]}" DISPLAY="127.0.0.1:$none"
expect_refusal "xcb asked for, no DISPLAY" "DISPLAY is not set" "$work" \
  "${unset_all[@]}" QT_QPA_PLATFORM=xcb
expect_refusal "wayland asked for, no compositor" "Wayland display" "$work" \
  "${unset_all[@]}" QT_QPA_PLATFORM=wayland
expect_refusal "a window system that does not exist" \
  'the window system "linkdex-none" named by QT_QPA_PLATFORM cannot start' "$work" \
  "${unset_all[@]}" QT_QPA_PLATFORM=linkdex-none
expect_refusal "a framebuffer that will not open" 'window system "linuxfb' "$work" \
  "${unset_all[@]}" QT_QPA_PLATFORM=linuxfb:fb=/dev/linkdex-none

# The current folder removed under the process before it starts.
gone=$work/gone
mkdir "$gone"
(cd "$gone" && rmdir "$gone" && exec env XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
  timeout 20 "$binary") </dev/null >/dev/null 2>"$work/err.txt"
code=$?
if [ "$code" -eq 1 ] && [ "$(wc -l <"$work/err.txt")" -eq 1 ] &&
  grep -q '^LinkDex: the current folder cannot be read' "$work/err.txt"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAILED: removed current folder: exit code $code" >&2
  sed 's/^/  stderr: /' "$work/err.txt" >&2
fi

# A server that listens only on its abstract socket (no /tmp/.X11-unix file):
# the program starts, shows its About box and quits normally.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  # Xvfb picks a free number itself, so scenarios running beside this one
  # never share a display.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten unix -nolisten tcp -noreset \
    3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 600); do [ -s "$work/display" ] && break; sleep 0.05; done
  n=$(tr -d '[:space:]' <"$work/display")
  for _ in $(seq 1 600); do grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix && break; sleep 0.05; done
  export DISPLAY=":$n"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  mkdir "$work/abstract"
  (cd "$work/abstract" && exec env XDG_RUNTIME_DIR="$runtime" "$binary") \
    </dev/null >/dev/null 2>"$work/err.txt" &
  app_pid=$!
  ok=''
  about=$(timeout 20 xdotool search --sync --onlyvisible --name '^LinkDex v3\.3 \[a WWW collection\]$' |
    head -n 1)
  if [ -n "$about" ]; then
    xdotool windowfocus --sync "$about" key --clearmodifiers Return
    main=$(timeout 20 xdotool search --sync --onlyvisible --name '^LinkDex v3\.3$' | head -n 1)
    if [ -n "$main" ]; then
      # The right button ends it; a click that comes before the window takes
      # input is simply made again.
      for _ in $(seq 1 240); do
        xdotool mousemove 500 300 click 3
        sleep 0.25
        kill -0 "$app_pid" 2>/dev/null || break
      done
      wait "$app_pid" && ok=1
      app_pid=''
    fi
  fi
  if [ -n "$ok" ] && ! grep -q '^LinkDex:' "$work/err.txt"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: a display on its abstract socket only was not used" >&2
    sed 's/^/  stderr: /' "$work/err.txt" >&2
  fi
else
  echo "start_refusals: Xvfb or xdotool missing; the abstract-socket display is not tried"
fi

echo "start_refusals: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
