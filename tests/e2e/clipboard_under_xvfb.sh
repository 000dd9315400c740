#!/usr/bin/env bash
# Another program puts a text on the X clipboard; From Clipboard (Ctrl+N)
# takes it and names its scheme. A clipboard owner that never answers costs
# a short wait and its own message, and the program goes on.
# Usage: clipboard_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER SILENT_OWNER
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
silent_owner=$(realpath "$4")
owner_pid=''
trap '[ -n "$owner_pid" ] && kill "$owner_pid" 2>/dev/null; cleanup' EXIT

cp "$examples/web.idx" "$work/"
start_program $'^message\tWEB.IDX contains 12 items!'
printf 'gopher://gopher.example.org/1' | xclip -selection clipboard
xdotool key ctrl+n
wait_for $'^message\tRetreived GOPHER from ClipBoard!\t#ff0000\t35'

# The owner that never answers: the refusal cue, then the message in red.
coproc OWNER { exec "$silent_owner"; }
owner_pid=$OWNER_PID
read -r -t 10 ready <&"${OWNER[0]}" || fail "the silent owner did not start"
[ "$ready" = owning ] || fail "the silent owner said: $ready"
xdotool key ctrl+n
wait_for $'^message\tClipBoard did not answer!\t#ff0000\t35'
grep -B1 $'^message\tClipBoard did not answer!' "$trace" | head -1 | grep -q $'^sound\tWAVE_2$' ||
  fail "no refusal cue before the message"
kill "$owner_pid"
wait "$owner_pid" 2>/dev/null || true
owner_pid=''

# The next owner answers again.
printf 'ftp://ftp.example.org/' | xclip -selection clipboard
xdotool key ctrl+n
wait_for $'^message\tRetreived FTP from ClipBoard!\t#ff0000\t35'
quit_with_right_button
echo "e2e: 3 passed, 0 failed"
