#!/usr/bin/env bash
# The toolbar with real X input: resting the mouse on the Size button shows
# its bubble, a click on it runs Size; a screenshot of the whole window with
# toolbar, menu and status strip is kept.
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

read -r x y < <(centre_of 905)
xdotool mousemove --window "$main" 5 200 sleep 0.2 mousemove --window "$main" "$x" "$y"
wait_for $'^bubble\tSize$'
sleep 0.3
import -window "$main" "$artifacts/toolbar_window.png"
xdotool click 1
wait_for $'^message\tWeb Files in memory: 12  Room left: '
quit_with_right_button
[ -s "$artifacts/toolbar_window.png" ] || fail "no screenshot"
echo "e2e: 1 passed, 0 failed"
