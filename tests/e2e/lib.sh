# Shared by the end-to-end scenarios: a private Xvfb display, the program
# started in a fresh folder with its trace, and waits on that trace.
# Source it with: . lib.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER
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
  for _ in $(seq 1 600); do
    grep -q -- "$1" "$trace" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "never saw: $1"
}

# A display of our own: Xvfb picks a free number and writes it to fd 3, so
# scenarios running side by side never share one. Without -noreset the server
# resets when its last client leaves, cutting a connection being made.
# LINKDEX_E2E_DISPLAY names the one display number to use instead; scenarios
# then take turns on it, each starting its server once the last one is gone.
if [ -n "${LINKDEX_E2E_DISPLAY:-}" ]; then
  for _ in $(seq 1 400); do
    : >"$work/display"
    Xvfb ":${LINKDEX_E2E_DISPLAY#:}" -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp \
      3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    while kill -0 "$xvfb_pid" 2>/dev/null && [ ! -s "$work/display" ]; do sleep 0.05; done
    [ -s "$work/display" ] && break
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=''
    sleep 0.1
  done
else
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 600); do [ -s "$work/display" ] && break; sleep 0.05; done
fi
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(tr -d '[:space:]' <"$work/display")

# The X id of the newest window the keyboard was seen on; X hands out
# growing ids, so a window made later has a larger one.
newest_focus=0

# Waits until the keyboard is on a window named exactly name that was made
# after every window waited for before. A window is traced as shown before X
# hands it the keyboard, and a key sent in between is lost; a box over a
# dialog of the same name is the newer of the two.
wait_focus() {
  local id
  for _ in $(seq 1 600); do
    id=$(xdotool getwindowfocus 2>/dev/null) || id=0
    if [ "${id:-0}" -gt "$newest_focus" ] &&
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
      newest_focus=$id
      return 0
    fi
    sleep 0.05
  done
  fail "the keyboard never came to a new window named: $1"
}

# Waits until a pop-up menu or choice list is on screen (or as many pop-ups
# as given, for a menu opened from a menu): keys read before it is up would
# go to the window below. Qt names its pop-ups after the program, in the
# property xdotool's search does not read.
wait_popup() {
  local wanted=${1:-1} id up
  for _ in $(seq 1 600); do
    up=0
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null || true); do
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" = LinkDex ] && up=$((up + 1))
    done
    [ "$up" -ge "$wanted" ] && return 0
    sleep 0.05
  done
  fail "no pop-up came"
}

count_of() { grep -c -- "$1" "$trace" || true; }

# Waits until the trace holds at least n lines matching the pattern.
wait_count() {
  for _ in $(seq 1 600); do
    [ "$(count_of "$1")" -ge "$2" ] && return 0
    sleep 0.05
  done
  fail "never saw $2 of: $1"
}

# Answers the next box with a key once it is up, after checking that its
# text matches the pattern: every earlier box has been answered, so the
# next one is found by counting. A picture of it goes to the artifacts
# under picture, when given.
answer_box() {
  local text=$1 key=$2 picture=${3:-} before shown
  before=$(count_of $'^box\t')
  wait_count $'^shown\tbox\t' $((before + 1))
  shown=$(grep -a $'^shown\tbox\t' "$trace" | sed -n "$((before + 1))p")
  grep -aq -- "$text" <<<"$shown" || fail "the box up is not: $text"
  wait_focus "$(cut -f3 <<<"$shown")"
  [ -n "$picture" ] && import -window root "$artifacts/$picture"
  xdotool key "$key"
  wait_count $'^box\t' $((before + 1))
}

# Gives the keyboard to the main window and waits until it has it.
focus_main() {
  local main=''
  for _ in $(seq 1 600); do
    [ -n "$main" ] || main=$(xdotool search --onlyvisible --name '^LinkDex v3.3$' 2>/dev/null | head -1) || main=''
    if [ -n "$main" ]; then
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$main" ] && return 0
      xdotool windowfocus "$main" 2>/dev/null || true
    fi
    sleep 0.05
  done
  fail "the main window never got the keyboard"
}

# Starts the program in the work folder (or in start_folder, and through the
# command in run_as, when set), answers its About box and waits until the
# main window has the focus.
start_program() {
  cd "${start_folder:-$work}"
  LINKDEX_TRACE=$trace ${run_as:-} "$binary" >"$work/out.txt" 2>&1 &
  app_pid=$!
  newest_focus=0  # a new client's ids may start below the last one's
  wait_for $'^shown\tabout\t'
  wait_focus 'LinkDex v3.3 [a WWW collection]'
  xdotool key Return
  wait_for "$1"
  focus_main
}

# Ends the program with the right button and checks its exit code.
quit_with_right_button() {
  xdotool mousemove 500 300 click 3
  for _ in $(seq 1 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  wait "$app_pid" && code=0 || code=$?
  app_pid=''
  [ "$code" -eq 0 ] || fail "exit code $code"
  grep -q $'^exit\t0$' "$trace" || fail "no exit line"
}
