#!/usr/bin/env bash
# Idle cost of running programs: each is started under one Xvfb, LinkDex in a
# temporary folder holding two full indexes with its About box answered, the
# bare window as it is; then the process's CPU time and its wake-ups (context
# switches of all its threads) are read over an idle stretch. The programs
# take turns, round after round, and the medians and ranges are printed at
# the end. Builds nothing.
#
#   bench/idle_cpu.sh [-s SECONDS] [-r ROUNDS] [-d DISPLAY] PROGRAM...
#
# -d runs the Xvfb on that display number instead of the first free one
# from :97 on.
# A PROGRAM whose name is bare_window is the bare Qt window (bench target
# bare_window); any other is a LinkDex binary. The old form
# `idle_cpu.sh path/to/linkdex [seconds]` still works. Needs Xvfb and xdotool.
set -euo pipefail

seconds=10 rounds=1 display='' programs=()
while [[ $# -gt 0 ]]; do
  case $1 in
    -s) seconds=$2; shift 2 ;;
    -r) rounds=$2; shift 2 ;;
    -d) display=${2#:}; shift 2 ;;
    *)
      if [[ $1 =~ ^[0-9]+$ && ${#programs[@]} -gt 0 ]]; then seconds=$1; shift; continue; fi
      [[ -x $1 ]] || { echo "$0: $1 is not a program" >&2; exit 2; }
      programs+=("$(realpath "$1")"); shift ;;
  esac
done
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "usage: $0 [-s SECONDS] [-r ROUNDS] [-d DISPLAY] PROGRAM..." >&2
  exit 2
fi
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
done

records=5001
work=$(mktemp -d /tmp/linkdex-idle-XXXXXX)
xvfb_pid="" app_pid=""

stop_app() {
  if [[ -n $app_pid ]]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  app_pid=""
}
cleanup() {
  set +e
  stop_app
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "$0: $*" >&2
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

# The display given, or the first from :97 on with neither a lock nor a socket.
if [[ -z $display ]]; then
  display=97
  while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do
    display=$((display + 1))
  done
fi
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

start() {
  local program=$1 run=$work/run
  rm -rf "$run" && mkdir "$run" && cp "$work/web.idx" "$work/email.idx" "$run/"
  (cd "$run" && exec "$program") >"$work/program.log" 2>&1 &
  app_pid=$!
  if [[ $(basename "$program") == bare_window ]]; then
    timeout 20 xdotool search --sync --onlyvisible --name '^bare window$' >/dev/null ||
      fail "the bare window did not appear"
  else
    # Xvfb has no window manager: focus the box by hand, then press Return
    # on its default OK button. The reads come before the main window.
    local about
    about=$(timeout 20 xdotool search --sync --onlyvisible \
      --name '^LinkDex v3\.3 \[a WWW collection\]$' | head -n 1) || true
    [[ -n $about ]] || fail "the About box did not appear"
    xdotool windowfocus --sync "$about"
    xdotool key --clearmodifiers Return
    timeout 60 xdotool search --sync --onlyvisible --name '^LinkDex v3\.3$' >/dev/null ||
      fail "the main window did not appear"
  fi
  kill -0 "$app_pid" 2>/dev/null || fail "$program ended early"
  sleep 1 # let the first paint of the window settle
}

# CPU time in nanoseconds: the run time of every thread from schedstat,
# or utime + stime (fields 14 and 15, in clock ticks of 10 ms) without it.
cpu_ns() {
  if compgen -G "/proc/$app_pid/task/*/schedstat" >/dev/null; then
    cat /proc/"$app_pid"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d\n", n }'
    return
  fi
  local stat
  stat=$(<"/proc/$app_pid/stat")
  stat=${stat##*) }
  awk -v hz="$hz" '{ printf "%d\n", ($12 + $13) * 1e9 / hz }' <<<"$stat"
}
# Context switches of every thread: each is a wake-up or a preemption.
switches() {
  cat /proc/"$app_pid"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}

hz=$(getconf CLK_TCK)
results=$work/results
: >"$results"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; round++)); do
  for ((p = 0; p < ${#programs[@]}; p++)); do
    program=${programs[$p]}
    start "$program"
    cpu0=$(cpu_ns) sw0=$(switches)
    sleep "$seconds"
    kill -0 "$app_pid" 2>/dev/null || fail "$program ended while idle"
    cpu1=$(cpu_ns) sw1=$(switches)
    stop_app
    awk -v p="$p" -v name="$program" -v b="$cpu0" -v a="$cpu1" -v s0="$sw0" -v s1="$sw1" \
      -v hz="$hz" -v s="$seconds" -v r="$round" 'BEGIN {
      cpu = 100 * (a - b) / 1e9 / s; wake = (s1 - s0) / s
      printf "round %d  %-40s idle CPU over %d s: %.3f %% of a core, %.1f wake-ups/s\n", r, name, s, cpu, wake
      printf "%d %s %.4f %.2f\n", p, name, cpu, wake > "/dev/stderr"
    }' 2>>"$results"
  done
done

echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "summary over $rounds round(s) of $seconds s (median, range):"
for ((p = 0; p < ${#programs[@]}; p++)); do
  cpus=$(awk -v p="$p" '$1 == p { print $3 }' "$results" | sort -g | tr '\n' ' ')
  wakes=$(awk -v p="$p" '$1 == p { print $4 }' "$results" | sort -g | tr '\n' ' ')
  awk -v name="${programs[$p]}" -v c="$cpus" -v w="$wakes" 'function med(a, n) {
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    BEGIN {
      n = split(c, cs, " "); split(w, ws, " ")
      printf "  %-40s CPU %.3f %% (%.3f-%.3f), wake-ups %.1f/s (%.1f-%.1f)\n", name,
        med(cs, n), cs[1], cs[n], med(ws, n), ws[1], ws[n]
    }'
done
