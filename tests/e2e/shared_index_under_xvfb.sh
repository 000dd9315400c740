#!/usr/bin/env bash
# Two programs of ours on one index under real X input: while the window
# program holds the index it read at start-up, linkdex-cli adds an entry from
# the shell. Write from the window then asks first: No keeps the shell's
# version untouched; Yes writes the window's and keeps the shell's as the
# backup.
# Usage: shared_index_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER CLI_BINARY
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cli=$(realpath "$4")

# A Write of the unmodified index onto web.idx, not backed up; answer is the
# key for the question that the file has changed.
write_web() {
  local answer=$1 picture=${2:-} shown
  shown=$(count_of $'^fileselect\tshown\t')
  xdotool key w
  answer_box 'has NOT been modified! Save anyways?' y
  wait_count $'^fileselect\tshown\t' $((shown + 1))
  sleep 0.5
  xdotool type --delay 20 web
  xdotool key Return
  wait_count $'^fileselect\tchosen\t' $((shown + 1))
  answer_box 'WEB.IDX already exists! Back it up?' n
  answer_box 'WEB.IDX was changed by another program since it was read! Write anyway, keeping that version as WEB.BAK?' \
    "$answer" "$picture"
}

cp "$examples/web.idx" "$work/"
start_program $'^message\tWEB.IDX contains 12 items!'

"$cli" add "$work/web.idx" --name 'Added from the shell' --address 'http://shell.example/' \
  >"$work/cli.txt" 2>&1 || fail "linkdex-cli add failed: $(cat "$work/cli.txt")"
cp "$work/web.idx" "$work/shell-version.idx"

# No: the shell's entry stays and nothing else is made.
write_web n e2e-shared-index-changed.png
wait_for $'^message\tNothing marked or Write aborted!'
cmp -s "$work/web.idx" "$work/shell-version.idx" || fail "No changed web.idx"
[ -e "$work/web.bak" ] && fail "No made a backup"

# Yes: the window's index is written and the shell's version is the backup.
write_web y
wait_count $'^message\tWEB.IDX contains 12 items!' 2
cmp -s "$examples/web.idx" "$work/web.idx" || fail "Yes did not write the window's index"
cmp -s "$work/shell-version.idx" "$work/web.bak" || fail "web.bak is not the shell's version"
"$cli" find "$work/web.bak" 'Added from the shell' >/dev/null || fail "the backup lost the shell's entry"

quit_with_right_button
grep -q 'Error #' "$trace" && fail "an error box came up"
echo "e2e: 2 passed, 0 failed"
