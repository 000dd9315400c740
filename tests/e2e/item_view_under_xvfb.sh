#!/usr/bin/env bash
# View Item under real X input: the choice list and the prompt by keys, NEXT
# by Alt+N, EXIT by a real click on its picture; a screenshot of the dialog.
# Usage: item_view_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cp "$examples/web.idx" "$work/"
start_program $'^message\tWEB.IDX contains 12 items!'
xdotool key v
# The choice list is a pop-up of the program; its access letter picks.
wait_popup
xdotool key i
wait_for $'^choice\tVIEW|Inde&X|&Item\t3$'
wait_for $'^input\tshown\tView Item \\[Web Sites\\]\t\\[between 1 - 12\\]'
wait_focus 'View Item [Web Sites]'
xdotool type 11
xdotool key Return
wait_for $'^shown\tdialog\tView Item\t1000=Item #11\t'
wait_focus 'View Item'
xdotool key alt+n
wait_for $'^shown\tdialog\tView Item\t1000=Item #12\t'
wait_focus 'View Item'
sleep 0.3
import -window root "$artifacts/e2e-item-view.png"

# EXIT's picture is 64 x 40 at (328, 100) of the dialog's client area.
dialog=$(xdotool search --sync --onlyvisible --name '^View Item$' | head -1)
xdotool mousemove --window "$dialog" 360 120 click 1
wait_for $'^closed\tdialog\tView Item\t1000=Item #12\t'
grep -c $'^shown\tdialog\tView Item' "$trace" | grep -qx 2 || fail "expected two item dialogs"
quit_with_right_button
echo "e2e: 1 passed, 0 failed"
