#!/usr/bin/env bash
# The toolbar with real X input: resting the mouse on the Size button shows
# its bubble, a click on it runs Size. Screenshots of the whole window with
# toolbar, menu and status strip are kept: with the bubble up, and after the
# click with Size's message.
# Usage: toolbar_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cp "$examples/web.idx" "$work/"
start_program $'^toolbar\t'
main=$(xdotool search --onlyvisible --name '^LinkDex v3.3$' | head -n 1)

# The centre of a button, in the main window's pixels, from the trace.
centre_of() {
  local field
  field=$(grep $'^toolbar\t' "$trace" | tr '\t' '\n' | grep "^$1@") ||
    fail "no button $1 in the toolbar"
  field=${field#*@}
  local x=${field%%,*} rest=${field#*,}
  local y=${rest%%,*} size=${rest#*,}
  local w=${size%x*} h=${size#*x}
  echo "$((x + w / 2)) $((y + h / 2))"
}

# The window as it is on the screen: the bubble is a window of its own over
# it, which a capture of the main window alone leaves undrawn.
shoot() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
  [ -s "$1" ] || fail "no screenshot $1"
}

read -r x y < <(centre_of 905)
xdotool mousemove --window "$main" 5 200 sleep 0.2 mousemove --window "$main" "$x" "$y"
wait_for $'^bubble\tSize$'
sleep 0.5
shoot "$artifacts/e2e-toolbar-bubble.png"
xdotool click 1
wait_for $'^message\tWeb Files in memory: 12  Room left: '
sleep 0.3
shoot "$artifacts/e2e-toolbar-size.png"
quit_with_right_button
cp "$trace" "$artifacts/e2e-toolbar-trace.txt"
echo "e2e: 1 passed, 0 failed"
