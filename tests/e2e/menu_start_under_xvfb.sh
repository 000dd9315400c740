#!/usr/bin/env bash
# The installed program started as the desktop's menu starts it, under Xvfb:
# the launcher makes the user's index folder with the examples, the program
# reads them there, and Contents opens the help file the install keeps.
# Usage: menu_start_under_xvfb.sh PREFIX ARTIFACT_FOLDER
prefix=$(realpath "$1")
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$prefix/libexec/linkdex/linkdex-start" \
  "$prefix/share/linkdex/examples" "$2"

export HOME=$work/home XDG_DATA_HOME=$work/data
start_program $'^message\tEMAIL.IDX contains 8 items!'
grep -q $'^message\tWEB.IDX contains 12 items!' "$trace" || fail "web.idx was not read"
[ -f "$XDG_DATA_HOME/linkdex/web.idx" ] || fail "no index folder"
xdotool key c
wait_for $'^launch\thelp\t'"$prefix"$'/share/linkdex/LINKDEX.HLP\tHELP_INDEX$'
wait_focus 'LinkDex Help - LINKDEX.HLP'
sleep 0.3  # for the picture only
import -window root "$artifacts/e2e-menu-start-help.png"
xdotool key Escape
for _ in $(seq 1 600); do
  xdotool search --onlyvisible --name '^LinkDex Help - LINKDEX.HLP$' >/dev/null 2>&1 || break
  sleep 0.05
done
quit_with_right_button
echo "e2e: menu start from $prefix passed"
