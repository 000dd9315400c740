#!/usr/bin/env bash
# The Utilities menu with real keys: Make Folder from the key U's choice
# list, Free Space from the menu bar, and Kill File(s) into a trash of the
# run's own; the free-space dialog is kept as a screenshot.
# Usage: utilities_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME"
cp "$examples/web.idx" "$work/"
printf 'to be killed\n' >"$work/a.txt"
start_program $'^message\tWEB.IDX contains 12 items!'
folder=$(cd "$work" && pwd -P)/

# U shows the choice list; its access letter m opens Make Folder.
xdotool key U
wait_popup
xdotool key m
wait_for $'^utility\tshown\tMAKE\tCreate a Folder$'
wait_focus 'Create a Folder'
xdotool type --delay 20 'made'
xdotool key Return
wait_for $'^shown\tbox\tCreate a Folder\tFolder made created in '
wait_focus 'Create a Folder'
xdotool key Return
wait_for $'^utility\tdone\tMAKE$'
[ -d "$work/made" ] || fail "no folder made"

# Utilities > Free Space from the menu bar; the working folder's volume is
# preselected, so Return takes it.
focus_main
xdotool key alt+u
wait_popup
xdotool key f
wait_for $'^utility\tshown\tFREE\tDisk Free Space$'
wait_focus 'Disk Free Space'
import -window root "$artifacts/e2e-free-space-dialog.png"
xdotool key Return
wait_for $'^message\tDrive /[^\t]*: [0-9-]*[KM] ([0-9]* bytes)\t#0000ff\t54\t'

# Kill File(s): the first file of the list, after the question naming it.
# The result above stands for 54 ticks; keys typed meanwhile wait their turn.
focus_main
xdotool key U
wait_popup
xdotool key k
wait_for $'^utility\tshown\tKILL\tKill File(s)$'
wait_focus 'Kill File(s)'
xdotool key a
import -window root "$artifacts/e2e-kill-dialog.png"
xdotool key Return
wait_for $'^shown\tbox\tKill File(s)\tKill 1 file(s) in '"$folder"$'?\\\\n\\\\na.txt\t'
wait_focus 'Kill File(s)'
xdotool key y
wait_for $'^shown\tbox\tKill File(s)\tMoved to the trash:\\\\na.txt\t'
wait_focus 'Kill File(s)'
xdotool key Return
wait_for $'^utility\tdone\tKILL$'
[ ! -e "$work/a.txt" ] || fail "a.txt is still there"
[ -f "$XDG_DATA_HOME/Trash/files/a.txt" ] || fail "a.txt is not in the trash"

quit_with_right_button
cp "$trace" "$artifacts/e2e-utilities-trace.txt"
echo "e2e: 1 passed, 0 failed"
