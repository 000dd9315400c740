#!/usr/bin/env bash
# Input typed into the real entry dialog with real keys: the dialog's trace
# holds the typed fields, and Size counts one entry more.
# Usage: input_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cp "$examples/web.idx" "$work/"
start_program $'^message\tWEB.IDX contains 12 items!'
xdotool key i
wait_for $'^shown\tdialog\tLinkDex v3.3 - INPUT \\[Web Sites\\]\t1000= #13\t'
dialog=$(xdotool search --sync --onlyvisible --name '^LinkDex v3.3 - INPUT \[Web Sites\]$' | head -1)
geometry=$(xdotool getwindowgeometry "$dialog" | sed -n 's/ *Geometry: //p')
[ "$geometry" = 360x220 ] || fail "the dialog is $geometry, not 360x220"
wait_focus 'LinkDex v3.3 - INPUT [Web Sites]'

# The focus starts on Name; Tab goes on to Address and What?.
xdotool type --delay 20 'Example Site'
xdotool key Tab
xdotool type --delay 20 'http://www.example.net/'
xdotool key Tab
xdotool type --delay 20 'typed by real keys'
sleep 0.3
import -window root "$artifacts/e2e-input-dialog.png"
xdotool key alt+o
wait_for $'^closed\tdialog\tLinkDex v3.3 - INPUT \\[Web Sites\\]\t1000= #13\t1001=Name:\t1002=Address:\t1003=What?:\t1004=Example Site\t1005=http://www.example.net/\t1006=typed by real keys\t1=OK\t2=Cancel$'

focus_main
xdotool key z
wait_for $'^message\tWeb Files in memory: 13  Room left: '

# The new entry is not written yet: quitting asks first.
xdotool mousemove 500 300 click 3
wait_for $'^shown\tbox\tLinkDex v3.3\tDATA modified in WEB INDEX & NOT saved! Are you sure?'
wait_focus 'LinkDex v3.3'
xdotool key y
for _ in $(seq 1 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
wait "$app_pid" && code=0 || code=$?
app_pid=''
[ "$code" -eq 0 ] || fail "exit code $code"
cp "$trace" "$artifacts/e2e-input-trace.txt"
echo "e2e: 1 passed, 0 failed"
