#!/usr/bin/env bash
# Write under real X input where a user's folders are awkward. Started in a
# folder named in Windows-1252 bytes, with another run's folder in Qt's
# dialog history, both writes land in the start folder. Run as the
# unprivileged user nobody: a file marked read-only is refused with the
# error box, and in a folder of root's their own file is written in place,
# a backup there refused.
# Usage: write_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The only names in folder are the ones given, beside the lock files of
# those (".NAME.lock", which stay for every program of ours to share).
only_names() {
  local folder=$1
  shift
  local found wanted name
  found=$(cd "$folder" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort)
  for name in "$@"; do
    found=$(printf '%s\n' "$found" | grep -vxF -- ".$name.lock" || true)
  done
  wanted=$(printf '%s\n' "$@" | LC_ALL=C sort)
  [ "$found" = "$wanted" ] || fail "$(printf %q "$folder") holds: $(printf "%q " $found)"
}

# A Write of the unmodified index into name; answer is y or n to the backup
# question, or empty when there is none. A picture of the file selector goes
# to the artifacts under picture, when given.
write_to() {
  local name=$1 answer=$2 picture=${3:-} shown bare
  bare=${name##*/}
  bare=${bare^^}
  shown=$(count_of $'^fileselect\tshown\t')
  focus_main
  xdotool key w
  answer_box 'has NOT been modified! Save anyways?' y
  wait_count $'^fileselect\tshown\t' $((shown + 1))
  wait_focus "$(grep -a $'^fileselect\tshown\t' "$trace" | sed -n "$((shown + 1))p" | cut -f3)"
  [ -n "$picture" ] && import -window root "$artifacts/$picture"
  xdotool type --delay 20 "$name"
  xdotool key Return
  wait_count $'^fileselect\tchosen\t' $((shown + 1))
  [ -n "$answer" ] && answer_box "$bare"'.IDX already exists! Back it up?' "$answer"
  return 0
}

# --- A start folder named in other bytes, another run's folder in history.
odd=$work/$'caf\xe9 \x80\x9f'
mkdir "$odd" "$work/elsewhere" "$work/config"
cp "$examples/web.idx" "$odd/"
printf '[FileDialog]\nhistory=file://%s\nlastVisited=file://%s\n' \
  "$work/elsewhere" "$work/elsewhere" >"$work/config/QtProject.conf"
export XDG_CONFIG_HOME=$work/config
start_folder=$odd start_program $'^message\tWEB.IDX contains 12 items!'
write_to links '' e2e-write-odd-folder.png
wait_count $'^message\tLINKS.IDX contains 12 items!' 1
cmp -s "$examples/web.idx" "$odd/links.idx" || fail "the first write did not land in the start folder"
write_to links y
wait_count $'^message\tLINKS.IDX contains 12 items!' 2
quit_with_right_button
grep -q 'Error #' "$trace" && fail "an error box came up"
cmp -s "$examples/web.idx" "$odd/links.idx" || fail "links.idx is not the index"
cmp -s "$examples/web.idx" "$odd/links.bak" || fail "links.bak is not the old file"
only_names "$odd" web.idx links.idx links.bak
only_names "$work/elsewhere"

# --- As nobody: a file marked read-only, and their own file in root's folder.
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "e2e: 1 passed, 0 failed (the runs as nobody need root and setpriv)"
  exit 0
fi
chmod 755 "$work"
user=$work/user rootdir=$work/rootdir
mkdir "$user" "$rootdir" "$work/traces"
cp "$examples/web.idx" "$user/"
printf 'read only\r\n' >"$user/ro.idx"
printf 'own file\r\n' >"$rootdir/own.idx"
chown -R nobody:nogroup "$user" "$work/traces" "$rootdir/own.idx"
chmod 444 "$user/ro.idx"
trace=$work/traces/nobody.txt
run_as='setpriv --reuid=nobody --regid=nogroup --clear-groups' start_folder=$user \
  start_program $'^message\tWEB.IDX contains 12 items!'

write_to ro n
answer_box 'Error #-*[0-9]*/Cannot open for writing .*ro.idx: Permission denied' Return
[ "$(cat "$user/ro.idx")" = $'read only\r' ] || fail "ro.idx was changed"
[ "$(stat -c %a "$user/ro.idx")" = 444 ] || fail "ro.idx lost its mode"

write_to "$rootdir/own" y
answer_box 'Error #-*[0-9]*/Cannot make the backup .*own.bak: Permission denied' Return
[ "$(cat "$rootdir/own.idx")" = $'own file\r' ] || fail "own.idx was changed by the refused write"
write_to "$rootdir/own" n
wait_count $'^message\tOWN.IDX contains 12 items!' 1
cmp -s "$examples/web.idx" "$rootdir/own.idx" || fail "own.idx was not written in place"
quit_with_right_button
only_names "$user" web.idx ro.idx
only_names "$rootdir" own.idx
echo "e2e: 3 passed, 0 failed"
