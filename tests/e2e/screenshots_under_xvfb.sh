#!/usr/bin/env bash
# The README's pictures, taken from the built program on the examples under
# Xvfb: the main window with its toolbar (a button's bubble up), the index
# listing of View > Index, and the page Print > Index prints into a PDF file.
# They go to the artifact folder; with LINKDEX_REFRESH_DOCS=1 they also
# replace the ones in DOCS_FOLDER that the README shows.
# Usage: screenshots_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER DOCS_FOLDER
docs=$4
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
for tool in pdftoppm identify; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs poppler-utils and imagemagick)"
done
shots=$artifacts/screenshots
rm -rf "$shots"
mkdir -p "$shots"

# Takes one window as it stands on the screen (there is no window manager
# to frame it).
shoot() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$1" |
    awk -F= '{v[$1] = $2} END {print v["WIDTH"] "x" v["HEIGHT"] "+" v["X"] "+" v["Y"]}')
  import -window root -crop "$geometry" +repage "$shots/$2" || fail "could not take $2"
}
# Waits until a choice list, the program's second window, is up.
wait_for_choice() {
  for _ in $(seq 1 100); do
    [ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" -ge 2 ] && return 0
    sleep 0.05
  done
  fail "no choice list came up"
}

cp "$examples/web.idx" "$examples/email.idx" "$work/"
export LINKDEX_PRINTER_PDF=$work/printed.pdf
start_program $'^message\tEMAIL.IDX contains 8 items!'

# The main window, the mouse resting on the View button until its bubble shows.
view=$(grep $'^toolbar\t' "$trace" | tr '\t' '\n' | grep '^903@') || fail "no View button in the toolbar line"
read -r x y w h < <(echo "${view#903@}" | tr ',x' '  ')
main=$(xdotool search --onlyvisible --pid "$app_pid" --name '^LinkDex v3.3$' | head -n 1)
xdotool mousemove --window "$main" $((x + w / 2)) $((y + h / 2))
wait_for $'^bubble\t'
sleep 0.5
shoot "$main" main-window.png
xdotool mousemove 500 400

# View > Index: the numbered listing in the list viewer.
xdotool key v
wait_for_choice
xdotool key x
wait_for $'^list\tshown\t.*Linkdex.tmp\t.*\t13$'
sleep 0.5
# The viewer is the program's window other than the main one; the main
# window's title names the file meanwhile.
viewer=$(xdotool search --onlyvisible --pid "$app_pid" --name '^LINKDEX.TMP$' | grep -vx "$main" | head -n 1) ||
  fail "no list viewer window"
shoot "$viewer" index-listing.png
xdotool key Escape
wait_for $'^list\tclosed'
sleep 0.3

# Print > Index into the PDF file; its page as a picture.
xdotool key p
wait_for_choice
xdotool key x
wait_for $'^print\tdone\tPrint Index\t1\tpdf\t'
pdftoppm -r 72 -png -singlefile "$LINKDEX_PRINTER_PDF" "$shots/printed-page" || fail "the printed page could not be drawn"
quit_with_right_button

for name in main-window index-listing printed-page; do
  size=$(identify -format '%wx%h\n' "$shots/$name.png") || fail "$name.png is not a picture"
  # A picture of one colour shows nothing.
  colours=$(identify -format '%k\n' "$shots/$name.png")
  [ "$colours" -gt 2 ] || fail "$name.png ($size) has $colours colours"
  echo "e2e: $name.png, $size"
done
if [ "${LINKDEX_REFRESH_DOCS:-}" = 1 ]; then
  cp "$shots"/main-window.png "$shots"/index-listing.png "$shots"/printed-page.png "$docs/"
  echo "e2e: the pictures in $docs are refreshed"
fi
echo "e2e: screenshots taken"
