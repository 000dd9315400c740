#!/usr/bin/env bash
# Another program puts a text on the X clipboard; From Clipboard (Ctrl+N)
# takes it and names its scheme.
# Usage: clipboard_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cp "$examples/web.idx" "$work/"
start_program $'^message\tWEB.IDX contains 12 items!'
printf 'gopher://gopher.example.org/1' | xclip -selection clipboard
xdotool key ctrl+n
wait_for $'^message\tRetreived GOPHER from ClipBoard!\t#ff0000\t35'
quit_with_right_button
echo "e2e: 1 passed, 0 failed"
