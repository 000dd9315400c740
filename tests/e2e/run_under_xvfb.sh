#!/usr/bin/env bash
# Runs the built program in a real X session (Xvfb), driven by real X input
# through xdotool, and checks what it showed through its LINKDEX_TRACE file.
# Usage: run_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cp "$examples/web.idx" "$examples/email.idx" "$work/"
start_program $'^message\tEMAIL.IDX contains 8 items!'
xdotool key z
wait_for $'^message\tWeb Files in memory: 12  Room left: '
import -window root "$artifacts/e2e-size.png"

# The right button ends the program at once when nothing is modified.
quit_with_right_button
cp "$trace" "$artifacts/e2e-trace.txt"
echo "e2e: 1 passed, 0 failed"
